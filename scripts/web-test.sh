#!/usr/bin/env bash
# The browser tests: the driver's own checks against its stand-in page, then
# the game's page (built once with ./scripts/web.sh --build-only, reusing
# build-web/deps) in headless Chromium, against the native game's frames.
#   scripts/web-test.sh [--selftest-only] [web_tests.py options...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SOLVANE_BUILD_DIR:-$root/build}"
selftest_only=0
args=()
for a in "$@"; do
  case "$a" in
    --selftest-only) selftest_only=1 ;;
    *) args+=("$a") ;;
  esac
done
if [ -x "$root/scripts/setup-deps-web.sh" ]; then
  "$root/scripts/setup-deps-web.sh"
fi
python3 "$root/tests/web/driver_selftest.py"
if [ "$selftest_only" = 1 ]; then exit 0; fi
if [ ! -x "$root/scripts/web.sh" ]; then
  echo "web: no scripts/web.sh in this tree; only the driver's own checks ran"
  exit 0
fi
"$root/scripts/web.sh" --build-only
# The native frames the screenshots are compared with.
if [ ! -x "$build/frontend/solvane" ]; then
  SOLVANE_BUILD_TARGET=solvane "$root/scripts/build.sh"
fi
# On CI's 2 cores the page's whole play suite takes most of half an hour
# (software GL draws every frame): CI runs the shop's, the calendar's, the
# meditation's and the coin hunt's there; SOLVANE_WEB_SCRIPTS=. runs them all.
scripts="${SOLVANE_WEB_SCRIPTS:-}"
if [ -z "$scripts" ] && [ "${CI:-}" = "true" ]; then scripts='^(shop_|calendar_|meditation_play|coin_hunt)'; fi
if [ -n "$scripts" ]; then args+=(--scripts "$scripts"); fi
python3 "$root/tests/web/web_tests.py" --root "$root/build-web/dist" --native "$build/frontend/solvane" "${args[@]}"
