#!/usr/bin/env bash
# Builds and runs the game: in a window when a display is there; with
# --headless, or when there is no display, headless, and then a run with
# neither --script nor --frames stops after 600 frames and says what it did.
# Extra arguments go to the game.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SOLVANE_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh"
game="$build/frontend/solvane"
headless=0
bounded=0
for a in "$@"; do
  case "$a" in
    --headless) headless=1 ;;
    --script | --frames) bounded=1 ;;
  esac
done
if [ "$headless" = 0 ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$game" "$@"
fi
flags=(--headless)
if [ "$bounded" = 0 ]; then flags+=(--frames 600); fi
exec "$game" "${flags[@]}" "$@"
