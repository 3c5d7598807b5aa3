#!/bin/sh
# Builds the tests and the game with ThreadSanitizer, then runs the unit tests
# and every play script under it. The service workers run alongside the frame
# (SOLVANE_DISPATCH=alongside: the main thread does not wait for them), so a
# handler that touches game state from a worker is a race the sanitizer sees.
#
#   SOLVANE_TSAN_BUILD_DIR  build folder (default: build-tsan in the repo)
#   SOLVANE_TSAN_JOBS       parallel compiles and test processes (default: the
#                           processor count, at most 8: a sanitized compile
#                           takes about a gigabyte)
# Extra arguments go to the unit-test binary (for example --gtest_filter='AdNetwork*').
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SOLVANE_TSAN_BUILD_DIR:-$root/build-tsan}"
jobs="${SOLVANE_TSAN_JOBS:-$(nproc)}"
if [ "$jobs" -gt 8 ]; then jobs=8; fi

cmake -S "$root" -B "$build" -G Ninja -DSOLVANE_TSAN=ON -DSOLVANE_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$jobs" --target solvane_tests solvane solvane_with_demo

# halt_on_error: the first race fails the run instead of scrolling past.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/scripts/tsan.supp ${TSAN_OPTIONS:-}"
SOLVANE_DISPATCH=alongside
export TSAN_OPTIONS SOLVANE_DISPATCH

echo "tsan: unit tests"
"$build/tests/solvane_tests" "$@"
echo "tsan: play scripts"
(cd "$build" && ctest --output-on-failure --parallel "$jobs" -R '^play\.')
