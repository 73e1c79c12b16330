#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages that Vellori needs, when missing:
#   install-deps.sh run    what building and running the program need (scripts/run.sh)
#   install-deps.sh headless  that and a private headless display with a window manager
#                          (scripts/headless.sh, scripts/screenshot.sh)
#   install-deps.sh test   that and the tools of the tests, the fuzzer, the benchmarks and
#                          the packaging checks (scripts/test.sh); the default
set -euo pipefail

run_packages=(
  g++ cmake make pkg-config ccache
  qt6-base-dev qt6-qpa-plugins qt6-svg-dev libqt6svg6 qt6-multimedia-dev
  libespeak-ng-dev espeak-ng-data espeak-ng flite1-dev libflite1 libpulse-dev libgstreamer1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-pulseaudio timgm6mb-soundfont
  fonts-dejavu fonts-liberation fonts-comic-neue fonts-urw-base35 fontconfig
  librsvg2-bin libxcb1-dev
  hardinfo
)
headless_packages=(
  xvfb xdotool x11-utils x11-xserver-utils pulseaudio pulseaudio-utils imagemagick openbox
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool xclip x11-utils x11-xserver-utils pulseaudio pulseaudio-utils sox faketime imagemagick
  qt6ct
  clang libclang-rt-14-dev python3 procps openbox
  lame vorbis-tools flac
  desktop-file-utils appstream dpkg-dev lintian man-db
  dbus-daemon libglib2.0-bin
)

case "${1:-test}" in
    run) packages=("${run_packages[@]}") ;;
    headless) packages=("${run_packages[@]}" "${headless_packages[@]}") ;;
    test) packages=("${run_packages[@]}" "${headless_packages[@]}" "${test_packages[@]}") ;;
    *) echo "usage: install-deps.sh [run|headless|test]" >&2; exit 2 ;;
esac

# One query for all of them: a second run with everything installed costs next to nothing.
installed=$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null \
            | awk '$2 == "installed" { print $1 }' || true)
missing=()
for package in "${packages[@]}"; do
    grep -qxF "$package" <<<"$installed" || missing+=("$package")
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
