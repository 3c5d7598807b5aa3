#!/usr/bin/env bash
# Builds and runs every test (unit tests, play scripts and the short runs of
# the reliability harnesses) through CTest.
# With CI=true, or --tsan, the unit tests then run again under ThreadSanitizer
# (the ads, consent and analytics services answer on worker threads).
# With CI=true, or --asan, the whole suite then runs again under AddressSanitizer and UBSan.
# With CI=true, or --fuzz, each libFuzzer target then runs for 30 s (when clang is there).
# With CI=true, or --web, the web game is built and its page tested in headless
# Chromium (scripts/web-test.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SOLVANE_BUILD_DIR:-$root/build}"
tsan=0
asan=0
fuzz=0
web=0
if [ "${CI:-}" = "true" ]; then tsan=1; asan=1; fuzz=1; web=1; fi
args=()
for a in "$@"; do
  case "$a" in
    --tsan) tsan=1 ;;
    --asan) asan=1 ;;
    --fuzz) fuzz=1 ;;
    --web) web=1 ;;
    *) args+=("$a") ;;
  esac
done
build_args=()
if [ "${CI:-}" = "true" ]; then
  # Line tables only: CI reads stack traces, it does not debug (a third less compile time).
  build_args+=(-DSOLVANE_DEBUG_INFO=lines)
fi
"$root/scripts/build.sh" "${build_args[@]}"
(cd "$build" && ctest --output-on-failure --parallel "$(nproc)" "${args[@]}")
if [ "$tsan" = 1 ]; then
  "$root/scripts/tsan.sh" --gtest_brief=1
fi
if [ "$asan" = 1 ]; then
  "$root/scripts/asan.sh"
fi
if [ "$fuzz" = 1 ]; then
  if command -v clang++ >/dev/null 2>&1; then
    "$root/scripts/fuzz.sh" --seconds 30
  else
    echo "fuzz: no clang++ here; the fuzz targets were not run"
  fi
fi
if [ "$web" = 1 ]; then
  "$root/scripts/web-test.sh"
fi
