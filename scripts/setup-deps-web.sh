#!/usr/bin/env bash
# Makes sure the Debian packages the web build needs are installed: emscripten
# (with the JavaScript modules its tools load, from Debian's node-* packages)
# and the browser the web tests drive. It also adds the source entry (deb-src)
# for the suite this machine already uses, so that `apt-get source` can fetch
# the sources of the libraries the web build compiles itself (Bullet, SDL2) at
# the versions the native build links. emscripten's "ports" download from the
# internet and are never used. As root it installs what is missing; otherwise
# it prints the commands and stops.
set -euo pipefail

packages=(emscripten binaryen node-acorn nodejs dpkg-dev chromium python3)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# The source entry mirrors the binary entries of /etc/apt/sources.list.d/*.sources
# (deb822) or /etc/apt/sources.list: same addresses, suites and components.
src_file=/etc/apt/sources.list.d/solvane-deb-src.sources
need_src=0
if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  need_src=1
fi

if [ ${#missing[@]} -eq 0 ] && [ $need_src -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  [ ${#missing[@]} -gt 0 ] && echo "Missing packages: ${missing[*]}" >&2
  [ $need_src -eq 1 ] && echo "No deb-src entry: add one for your suite (see $0)" >&2
  echo "Run this script as root, or: sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

if [ $need_src -eq 1 ]; then
  {
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      # Each stanza with Types: deb, copied as deb-src.
      awk 'BEGIN{RS=""; ORS="\n\n"} /(^|\n)Types:[^\n]*deb([ \n]|$)/ {
             gsub(/(^|\n)#[^\n]*/, ""); sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f"
    done
    if [ -f /etc/apt/sources.list ]; then
      grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
        awk '{ print "Types: deb-src\nURIs: " $2 "\nSuites: " $3 "\nComponents:"; for (i = 4; i <= NF; i++) printf " %s", $i; print "\n" }'
    fi
  } >"$src_file.new"
  mv "$src_file.new" "$src_file"
  echo "Added the source entries in $src_file"
fi

log="${SOLVANE_SETUP_LOG:-${TMPDIR:-/tmp}/solvane-setup-deps-web.log}"
[ ${#missing[@]} -gt 0 ] && echo "Installing ${missing[*]} (log: $log)"
export DEBIAN_FRONTEND=noninteractive
if ! { apt-get update -q && { [ ${#missing[@]} -eq 0 ] || apt-get install -y -q "${missing[@]}"; }; } >"$log" 2>&1; then
  echo "Installing the packages failed; the end of $log:" >&2
  tail -n 20 "$log" >&2
  exit 1
fi
