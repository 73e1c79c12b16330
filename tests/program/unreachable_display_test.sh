#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A display that is named but cannot be reached ends the program with a plain sentence and
# status 1, never an abort inside Qt; an unknown option still ends it with status 2.
# Usage: unreachable_display_test.sh path/to/vellori
set -uo pipefail
program=$1
failed=0

free_display() {
    for n in $(seq 90 199); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { echo ":$n"; return; }
    done
}

expect_plain_refusal() {  # description, then env assignments
    local description=$1; shift
    local output status
    output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" timeout 20 "$program" 2>&1 >/dev/null)
    status=$?
    if [ "$status" -ne 1 ] || ! grep -q '^Vellori\|^QT_QPA_PLATFORM' <<<"$output"; then
        echo "FAILED: $description: status $status, said: $output"
        failed=1
    else
        echo "ok: $description: $output"
    fi
}

expect_plain_refusal "DISPLAY names no server" DISPLAY="$(free_display)"
expect_plain_refusal "only a Wayland display" WAYLAND_DISPLAY=wayland-vellori-none XDG_SESSION_TYPE=wayland
expect_plain_refusal "Wayland asked for, no compositor" QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-vellori-none
expect_plain_refusal "no display at all"
# An unknown option is refused with status 2 whether a display answers or not.
output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$program" --bogus 2>&1 >/dev/null)
status=$?
if [ "$status" -ne 2 ] || ! grep -q "unknown argument '--bogus'" <<<"$output"; then
    echo "FAILED: --bogus without a display: status $status, said: $output"
    failed=1
else
    echo "ok: --bogus without a display: $output"
fi
exit $failed
