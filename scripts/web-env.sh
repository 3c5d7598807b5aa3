# Sourced by the web build's scripts: the environment emcc runs in.
# $1: the web build folder.
# emscripten's cache lives in the build folder. Debian ships emscripten with a
# prebuilt, frozen cache of its system libraries: the build folder's cache
# starts as hard links to it (a copy across file systems) and is not frozen, so
# a library variant Debian did not prebuild is compiled there once per folder.
solvane_web_env() {
  local out="$1"
  export EM_CACHE="$out/em-cache"
  export EM_FROZEN_CACHE=""
  # emscripten's JavaScript tools load their modules (acorn) from Debian's node-* packages.
  export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
  if [ ! -f "$EM_CACHE/.seeded" ]; then
    local system_cache
    system_cache="$(python3 -c 'import sys; sys.path.insert(0, "/usr/share/emscripten"); exec(open("/usr/share/emscripten/.emscripten").read()); print(globals().get("CACHE", "/usr/share/emscripten/cache"))' 2>/dev/null || echo /usr/share/emscripten/cache)"
    rm -rf "$EM_CACHE"
    mkdir -p "$out"
    if [ -d "$system_cache" ]; then
      cp -al "$system_cache" "$EM_CACHE" 2>/dev/null || cp -a "$system_cache" "$EM_CACHE"
    else
      mkdir -p "$EM_CACHE"
    fi
    touch "$EM_CACHE/.seeded"
  fi
}
