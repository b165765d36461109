#!/usr/bin/env bash
# Installs what is needed, builds, and starts the program in the current folder
# (the database file is created there).
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
bash "$repo/scripts/install-deps.sh"
bash "$repo/scripts/build.sh" "$repo/build" -DQB_BENCH=OFF
exec "$repo/build/bin/quillbay" "$@"
