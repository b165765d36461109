#!/usr/bin/env bash
# Configures and builds the project with Ninja: scripts/build.sh BUILD_DIR [cmake options...]
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$repo/build}"; shift || true
jobs="${QB_JOBS:-$(nproc)}"
cmake -S "$repo" -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" -j "$jobs"
