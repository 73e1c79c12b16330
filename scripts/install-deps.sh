#!/usr/bin/env bash
# Installs the Debian 12 packages that Vellori needs to build, run and test, when missing.
set -euo pipefail

packages=(
  g++ cmake make pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-qpa-plugins qt6-svg-dev libqt6svg6 qt6-multimedia-dev
  libespeak-ng-dev espeak-ng-data espeak-ng
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-pulseaudio timgm6mb-soundfont
  fonts-dejavu fonts-liberation fonts-comic-neue fonts-urw-base35 fontconfig
  xvfb xdotool xclip x11-utils pulseaudio pulseaudio-utils sox faketime imagemagick
  clang libclang-rt-14-dev python3 procps
  hardinfo
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "install-deps.sh: need root or sudo to install ${missing[*]}" >&2; exit 1; }
    as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
