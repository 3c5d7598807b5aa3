#!/bin/sh
# Builds the tests and the game with AddressSanitizer and UBSan, then runs the
# whole suite under them: every unit test, every play script, the screenshot
# tests (which draw through Mesa's software GL driver under Xvfb), the
# command-line tables and the short runs of the reliability harnesses. The
# first report fails the run. The only suppressions (scripts/asan.supp) are
# leaks inside the software GL driver's own libraries, named one by one.
#
#   SOLVANE_ASAN_BUILD_DIR  build folder (default: build-asan in the repo)
#   SOLVANE_ASAN_JOBS       parallel compiles and test processes (default: the
#                           processor count, at most 8: a sanitized compile
#                           takes about a gigabyte)
# Extra arguments go to ctest (for example -R '^play\.').
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SOLVANE_ASAN_BUILD_DIR:-$root/build-asan}"
jobs="${SOLVANE_ASAN_JOBS:-$(nproc)}"
if [ "$jobs" -gt 8 ]; then jobs=8; fi

cmake -S "$root" -B "$build" -G Ninja -DSOLVANE_ASAN=ON -DSOLVANE_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$jobs"

# Mesa's software GL driver, which the screenshot tests draw through under Xvfb,
# is loaded from the start, so it is never unloaded: what it keeps stays
# reachable, instead of being reported as leaks from a library that is gone
# (and cannot be named) by the time LeakSanitizer looks at exit.
driver=""
for d in /usr/lib/*/dri /usr/lib64/dri /usr/lib/dri; do
  if [ -f "$d/swrast_dri.so" ]; then driver="$d/swrast_dri.so"; break; fi
done
if [ -n "$driver" ]; then
  LD_PRELOAD="$driver${LD_PRELOAD:+ $LD_PRELOAD}"
  export LD_PRELOAD
fi

# halt_on_error: a UBSan finding fails the test that made it instead of scrolling past.
# verify_asan_link_order=0: the driver comes before the sanitizer's runtime in the load order.
ASAN_OPTIONS="halt_on_error=1 detect_leaks=1 detect_stack_use_after_return=1 strict_init_order=1 verify_asan_link_order=0 ${ASAN_OPTIONS:-}"
UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1 ${UBSAN_OPTIONS:-}"
LSAN_OPTIONS="suppressions=$root/scripts/asan.supp print_suppressions=0 ${LSAN_OPTIONS:-}"
export ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS

echo "asan: the whole suite"
# The soak measures memory, which the sanitizer's quarantine keeps on purpose.
(cd "$build" && ctest --output-on-failure --parallel "$jobs" -E '^reliability\.soak$' "$@")
