#!/usr/bin/env bash
# Installs what is missing, builds Vellori with its tests and runs them all inside a private
# headless display and PulseAudio server: unit and window tests, the character-file fuzzer
# for a bounded time, and the end-to-end scenarios.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELLORI_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh" test
"$root/scripts/build.sh" -DVELLORI_TESTS=ON
export VELLORI_BIN="$build/vellori"
export VELLORI_ASSETS="$root/assets"
exec "$root/scripts/headless.sh" "$root/scripts/run-tests.sh" "$build"
