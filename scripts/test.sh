#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test:
#   1. the whole program and its tests (Qt windows under the offscreen platform), warnings as errors;
#   2. the parts without Qt again with AddressSanitizer and UBSan;
#   3. the fuzz targets for a fixed short time, where clang is present.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${QB_JOBS:-$(nproc)}"

bash "$repo/scripts/install-deps.sh"

# The CUPS scheduler, for the printing test against a real queue; best effort, since that test
# skips without it (there is no service manager in a CI container, so cupsd is started directly).
if [ "$(id -u)" = 0 ] && [ -x /usr/sbin/cupsd ] && ! lpstat -r 2>/dev/null | grep -qx 'scheduler is running'; then
  /usr/sbin/cupsd || echo "the CUPS scheduler did not start; the real print queue test will skip"
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    lpstat -r 2>/dev/null | grep -qx 'scheduler is running' && break
    sleep 0.5
  done
fi

status=0
bash "$repo/scripts/build.sh" "$repo/build" -DQB_WERROR=ON
ctest --test-dir "$repo/build" -j "$jobs" --output-on-failure --timeout 900 || status=1

if [ -d "$repo/fuzz" ]; then
  bash "$repo/scripts/build.sh" "$repo/build-fuzz" -DQB_CORE_ONLY=ON -DQB_BENCH=OFF -DQB_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  for f in "$repo"/build-fuzz/bin/fuzz_*; do
    [ -x "$f" ] || continue
    corpus="$repo/build-fuzz/corpus/$(basename "$f")"; mkdir -p "$corpus"
    seeds="$repo/fuzz/seeds/$(basename "$f")"
    echo "fuzzing $(basename "$f") for ${QB_FUZZ_SECONDS:-60}s"
    "$f" -max_total_time="${QB_FUZZ_SECONDS:-60}" -print_final_stats=0 "$corpus" $( [ -d "$seeds" ] && echo "$seeds" ) \
      >"$repo/build-fuzz/$(basename "$f").log" 2>&1 || { tail -50 "$repo/build-fuzz/$(basename "$f").log"; status=1; }
  done
fi

bash "$repo/scripts/build.sh" "$repo/build-asan" -DQB_SANITIZE=ON -DQB_CORE_ONLY=ON -DQB_BENCH=OFF -DQB_WERROR=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$repo/build-asan" -j "$jobs" --output-on-failure --timeout 900 || status=1

exit $status
