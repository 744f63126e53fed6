#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Benchware need.
# Idempotent and quiet when everything is already there; refreshes the package
# lists only when something has to be installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-serialport-dev qt6-svg-dev libgl-dev
  libftdi1-dev libusb-1.0-0-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libfftw3-dev
  qt6-svg-dev fonts-liberation2 poppler-utils unrtf libxml2-utils
  xvfb xauth xdotool x11-utils ccache
  dpkg-dev lintian desktop-file-utils appstream shared-mime-info udev man-db groff-base
  libglib2.0-bin file
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
if ! $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null 2>&1; then
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
