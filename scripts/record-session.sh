#!/usr/bin/env bash
# Records the kept window session again (tests/play/recorded_purchase_launch_return.play)
# after a change of layout or timing: the store of tests/frontend/record/setup.play,
# then tests/frontend/record/session.play played in a window (under xvfb-run when
# there is no display) with --record. Needs a built game (scripts/build.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
game="${SOLVANE_BUILD_DIR:-$root/build}/frontend/solvane"
kept="$root/tests/play/recorded_purchase_launch_return.play"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
window=()
if [ -z "${DISPLAY:-}" ]; then window=(xvfb-run -a -s "-screen 0 1280x720x24"); fi
"$game" --headless --data-dir "$work/data" --assets "$root/assets" --script "$root/tests/frontend/record/setup.play" >/dev/null 2>&1
"${window[@]}" "$game" --data-dir "$work/data" --assets "$root/assets" --ads "$root/tests/frontend/record/ads.json" \
  --script "$root/tests/frontend/record/session.play" --record "$work/recording.play" >/dev/null 2>&1
# The kept file's own comment, then the recording.
sed -n '1,/^# A window session recorded by solvane --record/{/^# A window session recorded by solvane --record/!p}' "$kept" >"$work/kept.play"
cat "$work/recording.play" >>"$work/kept.play"
mv "$work/kept.play" "$kept"
echo "recorded again: $kept ($(wc -l <"$kept") lines)"
