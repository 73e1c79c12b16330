#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Vellori with its tests and runs them all inside a private
# headless display and PulseAudio server: unit and window tests, the character-file fuzzer
# for a bounded time, and the end-to-end scenarios. The unit and window tests are also built
# and run in build-asan/ with AddressSanitizer and UBSan (VELLORI_SANITIZE=0 leaves that out).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELLORI_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh" test
"$root/scripts/build.sh" -DVELLORI_TESTS=ON
sanitized=""
if [ "${VELLORI_SANITIZE:-1}" = 1 ]; then
    sanitized=${VELLORI_SANITIZED_BUILD_DIR:-$root/build-asan}
    VELLORI_BUILD_DIR="$sanitized" "$root/scripts/build.sh" -DVELLORI_TESTS=ON -DVELLORI_SANITIZE=ON
fi
export VELLORI_BIN="$build/vellori"
export VELLORI_ASSETS="$root/assets"
# Under a window manager, as on a desktop: moving, minimising and close requests are its.
exec "$root/scripts/headless.sh" --wm openbox "$root/scripts/run-tests.sh" "$build" $sanitized
