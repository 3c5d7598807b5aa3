#!/bin/sh
# Builds the tests with ThreadSanitizer in build-tsan and runs them; extra
# arguments go to the test binary (for example --gtest_filter='AdNetwork*').
set -eu
cd "$(dirname "$0")/.."
cmake -S . -B build-tsan -G Ninja -DSOLVANE_TSAN=ON -DSOLVANE_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
ninja -C build-tsan solvane_tests
# halt_on_error: the first race fails the run instead of scrolling past.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(pwd)/scripts/tsan.supp ${TSAN_OPTIONS:-}" ./build-tsan/tests/solvane_tests "$@"
