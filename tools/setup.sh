#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Tolvane
# need, when any is missing. Safe to run again: it installs nothing twice.
set -euo pipefail
PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libfreetype-dev libpng-dev libmpg123-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libpixman-1-dev
  xvfb xauth xdotool xfonts-base python3-xlib
  python3 python3-pil python3-numpy python3-fonttools
  lame sox
  fonts-dejavu-core
)
# Font packages the asset build takes its faces from.
if [ -f "$(dirname "$0")/assets/font-packages.txt" ]; then
  while read -r p; do [ -n "$p" ] && PACKAGES+=("$p"); done < "$(dirname "$0")/assets/font-packages.txt"
fi
missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
