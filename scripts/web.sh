#!/usr/bin/env bash
# The game in a browser. Builds the WebAssembly game into build-web/ (the
# libraries it compiles itself cached in build-web/deps/, emscripten's cache in
# build-web/em-cache/) and puts what is served in build-web/dist/; then serves
# that folder on 127.0.0.1:8080 (scripts/serve_web.py).
#   ./scripts/web.sh [--build-only] [--host H] [--port P]
# --host 0.0.0.0 serves the local network (phones need https for the motion
# sensors: see the README, "In a browser"). SOLVANE_JOBS sets the parallel jobs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${SOLVANE_WEB_BUILD_DIR:-$root/build-web}"
build_only=0
serve_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) build_only=1 ;;
    --host | --port | --cert | --key)
      [ $# -ge 2 ] || { echo "web.sh: $1 needs a value" >&2; exit 2; }
      serve_args+=("$1" "$2")
      shift ;;
    -h | --help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option '$1'" >&2; exit 2 ;;
  esac
  shift
done

"$root/scripts/setup-deps-web.sh"
# shellcheck source=scripts/web-env.sh
. "$root/scripts/web-env.sh"
solvane_web_env "$out"
"$root/scripts/web-deps.sh" "$out"

# The meditation track is synthesised by a tool of the native build; it is
# compiled here for this machine alone, once.
track="$out/host/meditation_guide.wav"
if [ ! -f "$track" ]; then
  mkdir -p "$out/host"
  c++ -std=c++20 -O2 -I"$root" "$root/tools/make_meditation_track.cpp" "$root/platform/audio/wav_file.cpp" \
    -o "$out/host/make_meditation_track"
  "$out/host/make_meditation_track" "$track"
fi

# The shop's card pictures are rendered from the scenes by the native build's
# tool (it needs the native libraries and a display or Xvfb); the page takes
# them from there, made once here if no native build has them yet.
native="${SOLVANE_BUILD_DIR:-$root/build}"
thumbs="$native/generated-assets/thumbnails"
if [ ! -f "$native/generated-assets/thumbnails.stamp" ]; then
  echo "web: rendering the shop's card pictures with the native build"
  SOLVANE_BUILD_TARGET=solvane_thumbnails "$root/scripts/build.sh"
fi

jobs="${SOLVANE_JOBS:-4}"
if [ ! -f "$out/CMakeCache.txt" ]; then
  emcmake cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSOLVANE_BENCH=OFF \
    -DSOLVANE_WEB_TRACK="$track" -DSOLVANE_WEB_THUMBNAILS="$thumbs" \
    >"$out/configure.log" 2>&1 || { tail -30 "$out/configure.log"; exit 1; }
fi
cmake --build "$out" --parallel "$jobs"
echo "The page is in $out/dist"
[ $build_only -eq 1 ] && exit 0
exec python3 "$root/scripts/serve_web.py" --dir "$out/dist" "${serve_args[@]}"
