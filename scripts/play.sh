#!/usr/bin/env bash
# Builds and runs the game: in a window when a display is there, otherwise a
# headless demo run that says what it did. Extra arguments go to the game.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SOLVANE_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh"
if [ -n "${DISPLAY:-}" ] && [ "$*" != *--headless* ]; then
  exec "$build/frontend/solvane" "$@"
fi
exec "$build/frontend/solvane" --headless --frames 600 "$@"
