#!/usr/bin/env bash
# Builds the game (only the game: no tests, no tools) and runs it: in a window
# when a display is there; with --headless, or when there is no display,
# headless, and then a run with neither --script nor --frames stops after 600
# frames and says what it did. Extra arguments go to the game.
# SOLVANE_JOBS sets the build's parallel jobs (default: half the cores).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SOLVANE_BUILD_DIR:-$root/build}"
jobs="${SOLVANE_JOBS:-$(($(nproc) / 2 > 0 ? $(nproc) / 2 : 1))}"
SOLVANE_BUILD_TARGET=solvane SOLVANE_JOBS="$jobs" "$root/scripts/build.sh"
game="$build/frontend/solvane"
headless=0
bounded=0
for a in "$@"; do
  case "$a" in
    --headless) headless=1 ;;
    --script | --frames) bounded=1 ;;
  esac
done
if [ "$headless" = 0 ]; then
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$game" "$@"
  fi
  echo "play.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset), so the game runs headless. For a window, run play.sh in a desktop session (or over ssh -X)" >&2
fi
flags=(--headless)
if [ "$bounded" = 0 ]; then flags+=(--frames 600); fi
exec "$game" "${flags[@]}" "$@"
