#!/usr/bin/env bash
# Compiles the libraries the web build links, with emcc, from Debian's source
# packages of the versions the native build links (so both builds run the same
# physics and the same SDL): Bullet and SDL2 (its browser back end). Fetched
# with `apt-get source` (scripts/setup-deps-web.sh adds the source entry) and
# cached in build-web/deps/: a library is compiled once per build folder.
# Usage: scripts/web-deps.sh BUILD_WEB_DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build-web}"
deps="$out/deps"
jobs="${SOLVANE_JOBS:-4}"
# shellcheck source=scripts/web-env.sh
. "$root/scripts/web-env.sh"
solvane_web_env "$out"
mkdir -p "$deps/download" "$deps/src" "$deps/build" "$deps/install"

# The version of the Debian package installed for the native build.
installed_version() { dpkg-query -W -f='${Version}' "$1"; }

# Fetches and unpacks source package $1 at version $2 into $deps/src/$1; echoes the folder.
fetch() {
  local name="$1" version="$2" dir="$deps/src/$1-$2"
  if [ ! -f "$dir/.unpacked" ]; then
    (cd "$deps/download" && [ -n "$(ls "${name}_${version%%-*}"* 2>/dev/null)" ] ||
      apt-get source --download-only -q "$name=$version" >&2)
    rm -rf "$dir"
    # The signature of the .dsc is apt's to check; it has fetched it over its own trusted index.
    dpkg-source --no-check -x "$deps/download/${name}_${version#*:}.dsc" "$dir" >&2
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

build_bullet() {
  local version src stamp
  version="$(installed_version libbullet-dev)"
  stamp="$deps/install/.bullet-$version"
  [ -f "$stamp" ] && return 0
  src="$(fetch bullet "$version")"
  echo "Compiling Bullet $version for the web"
  emcmake cmake -S "$src" -B "$deps/build/bullet" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$deps/install" -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_CPU_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
    -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF \
    -DBULLET2_MULTITHREADING=OFF >"$deps/build/bullet.log" 2>&1 || { tail -20 "$deps/build/bullet.log"; exit 1; }
  cmake --build "$deps/build/bullet" --parallel "$jobs" \
    --target LinearMath BulletCollision BulletDynamics BulletSoftBody >>"$deps/build/bullet.log" 2>&1 ||
    { tail -20 "$deps/build/bullet.log"; exit 1; }
  mkdir -p "$deps/install/lib" "$deps/install/include/bullet"
  find "$deps/build/bullet" -name '*.a' -exec cp {} "$deps/install/lib/" \;
  (cd "$src/src" && find . -name '*.h' -exec cp --parents {} "$deps/install/include/bullet/" \;)
  touch "$stamp"
}

build_sdl2() {
  local version src stamp
  version="$(installed_version libsdl2-dev)"
  stamp="$deps/install/.sdl2-$version"
  [ -f "$stamp" ] && return 0
  src="$(fetch libsdl2 "$version")"
  echo "Compiling SDL2 $version for the web"
  # No threads: the page is not cross-origin isolated.
  emcmake cmake -S "$src" -B "$deps/build/sdl2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$deps/install" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF >"$deps/build/sdl2.log" 2>&1 || { tail -20 "$deps/build/sdl2.log"; exit 1; }
  cmake --build "$deps/build/sdl2" --parallel "$jobs" >>"$deps/build/sdl2.log" 2>&1 &&
    cmake --install "$deps/build/sdl2" >>"$deps/build/sdl2.log" 2>&1 || { tail -20 "$deps/build/sdl2.log"; exit 1; }
  touch "$stamp"
}

build_bullet
build_sdl2
