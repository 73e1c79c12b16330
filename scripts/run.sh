#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what running needs when it is missing, builds Vellori when its sources changed,
# and starts it on the current desktop.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELLORI_BUILD_DIR:-$root/build}

# Say at once, before minutes of installing and building, when there is nowhere to show it.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Vellori needs a graphical desktop: no DISPLAY or WAYLAND_DISPLAY is set." >&2
    echo "Start it from a desktop session. Without one, scripts/screenshot.sh /tmp/vellori shows it on a private" >&2
    echo "headless display and saves pictures of it there (it installs and builds what it needs first)." >&2
    exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Vellori needs XWayland on a Wayland desktop (Merlin places his own window and stays on top," >&2
    echo "which Wayland does not allow a program), and this session has no X display: DISPLAY is not set." >&2
    echo "Install XWayland (the Debian package xwayland) and log in again, or choose an X11 session." >&2
    exit 1
fi

"$root/scripts/install-deps.sh" run
# Configure only the first time (or when asked to): a build with nothing to do then takes
# a moment, and CMake re-runs itself when its own files change.
if [ ! -f "$build/CMakeCache.txt" ]; then
    "$root/scripts/build.sh" -DVELLORI_TESTS=OFF
else
    cmake --build "$build" -j"$(nproc)" --target vellori
fi
exec "$build/vellori"
