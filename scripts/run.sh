#!/usr/bin/env bash
# Installs what is missing, builds Vellori and starts it on the current display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" -DVELLORI_TESTS=OFF
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "Vellori needs a graphical desktop: no DISPLAY or WAYLAND_DISPLAY is set." >&2
    echo "Start it from a desktop session, or try: scripts/headless.sh build/vellori" >&2
    exit 1
fi
export VELLORI_ASSETS=${VELLORI_ASSETS:-$root/assets}
exec "${VELLORI_BUILD_DIR:-$root/build}/vellori"
