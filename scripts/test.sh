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
# Whether one answers is told by the exit status of a request that needs it, never by the words the
# tools print (they are translated). One this script starts is stopped when it ends, also on a
# failure; one that was running already is left alone.
cups_answers() { LC_ALL=C lpstat -o >/dev/null 2>&1; }
# The queues the real-queue test made and could not remove (killed at its time limit):
# "qbtest_<pid>" of a process that is gone.
remove_left_test_queues() {
  cups_answers || return 0
  local queue
  for queue in $(LC_ALL=C lpstat -e 2>/dev/null | grep -E '^qbtest_[0-9]+$' || true); do
    [ -d "/proc/${queue#qbtest_}" ] || LC_ALL=C lpadmin -x "$queue" >/dev/null 2>&1 || true
  done
}
started_cupsd=
finish() {
  remove_left_test_queues
  if [ -n "$started_cupsd" ]; then
    kill "$started_cupsd" 2>/dev/null || true
    wait "$started_cupsd" 2>/dev/null || true
  fi
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
if [ "$(id -u)" = 0 ] && [ -x /usr/sbin/cupsd ] && ! cups_answers; then
  /usr/sbin/cupsd -f </dev/null &
  started_cupsd=$!
  for _ in $(seq 20); do
    cups_answers && break
    sleep 0.5
  done
  cups_answers || echo "the CUPS scheduler did not start; the real print queue test will skip"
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
