#!/usr/bin/env bash
# Builds and runs every test (unit tests and play scripts) through CTest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SOLVANE_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
