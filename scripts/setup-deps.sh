#!/usr/bin/env bash
# Makes sure every Debian package the build, the game and the tests need is
# installed. As root it installs what is missing, saying in one line what it
# installs; apt's own output goes to a log file ($SOLVANE_SETUP_LOG, by default
# in the temporary folder), shown only when the install fails. Otherwise it
# prints the exact command and stops.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config git lld
  libsdl2-dev libgl-dev libgl1-mesa-dri libegl-dev
  libbullet-dev nlohmann-json3-dev libfmt-dev libglm-dev libstb-dev
  googletest libgtest-dev libbenchmark-dev
  xvfb xauth fonts-dejavu-core
  tesseract-ocr tesseract-ocr-eng
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

log="${SOLVANE_SETUP_LOG:-${TMPDIR:-/tmp}/solvane-setup-deps.log}"
echo "Installing ${missing[*]} (log: $log)"
export DEBIAN_FRONTEND=noninteractive
if ! { apt-get update -q && apt-get install -y -q --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  echo "Installing the packages failed; the end of $log:" >&2
  tail -n 20 "$log" >&2
  exit 1
fi
