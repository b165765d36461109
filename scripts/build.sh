#!/usr/bin/env bash
# Configures and builds the project with Ninja: scripts/build.sh BUILD_DIR [cmake options...]
# The configure step's output is shown, so that a missing package or a CMake error is seen where
# the build stops.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$repo/build}"; shift || true
jobs="${QB_JOBS:-$(nproc)}"
cmake -S "$repo" -B "$dir" -G Ninja "$@"
cmake --build "$dir" -j "$jobs"
