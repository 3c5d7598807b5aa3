#!/usr/bin/env bash
# Builds and runs every test (unit tests and play scripts) through CTest.
# With CI=true, or --tsan, the unit tests then run again under ThreadSanitizer
# (the ads, consent and analytics services answer on worker threads).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SOLVANE_BUILD_DIR:-$root/build}"
tsan=0
if [ "${CI:-}" = "true" ]; then tsan=1; fi
args=()
for a in "$@"; do
  if [ "$a" = "--tsan" ]; then tsan=1; else args+=("$a"); fi
done
"$root/scripts/build.sh"
(cd "$build" && ctest --output-on-failure --parallel "$(nproc)" "${args[@]}")
if [ "$tsan" = 1 ]; then
  "$root/scripts/tsan.sh" --gtest_brief=1
fi
