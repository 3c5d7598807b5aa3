#!/usr/bin/env bash
# Configures and builds into build/ (or $SOLVANE_BUILD_DIR). The Debian
# packages are checked (scripts/setup-deps.sh) once, not on every build: when
# the build folder is new, when the package list has changed since the last
# check (a stamp in the build folder records it), or when configuring fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SOLVANE_BUILD_DIR:-$root/build}"
stamp="$build/.setup-deps-stamp"
key="$(sha256sum "$root/scripts/setup-deps.sh" | cut -d' ' -f1)"
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$key" ]; then
  "$root/scripts/setup-deps.sh"
  mkdir -p "$build"
  echo "$key" >"$stamp"
fi
configure=(cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@")
if ! "${configure[@]}" >/dev/null 2>&1; then
  # A package may have gone missing since the last check.
  "$root/scripts/setup-deps.sh"
  "${configure[@]}" >/dev/null
fi
# SOLVANE_BUILD_TARGET builds one target only (scripts/play.sh: the game);
# SOLVANE_JOBS sets the parallel jobs (default: every core).
build_args=(--parallel ${SOLVANE_JOBS:-})
if [ -n "${SOLVANE_BUILD_TARGET:-}" ]; then build_args+=(--target "$SOLVANE_BUILD_TARGET"); fi
cmake --build "$build" "${build_args[@]}"
