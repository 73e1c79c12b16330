#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: one running copy per desktop. A second start raises the running copy's main
# window above the window that covered it, Merlin speaks (heard at the sound server), and
# the second process ends with status 0; a copy killed outright leaves its socket and lock
# behind, and they do not block the next start.
# Runs inside scripts/headless.sh with $VELLORI_BIN; exits 77 when it cannot run here.
set -uo pipefail

name=running_copy_e2e
skip() { echo "$name: skipped: $*"; exit 77; }
[ -x "${VELLORI_BIN:-}" ] || skip "VELLORI_BIN is not an executable"
[ -n "${DISPLAY:-}" ] || skip "no DISPLAY"
[ -n "${XDG_RUNTIME_DIR:-}" ] || skip "no XDG_RUNTIME_DIR"
for tool in xdotool xwininfo xprop parec sox pactl; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
pactl info >/dev/null 2>&1 || skip "no sound server"

work=$(mktemp -d /tmp/$name.XXXXXX)
export XDG_STATE_HOME=$work/state   # whatever the program keeps stays in this scenario
first_pid=""
recorder_pid=""
cleanup() {
    [ -n "$recorder_pid" ] && kill "$recorder_pid" 2>/dev/null
    [ -n "$first_pid" ] && kill "$first_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "$name: FAILED: $*"
    for log in "$work"/*.log; do sed "s|^|  $(basename "$log"): |" "$log" | tail -n 10; done
    exit 1
}
wait_for() {  # seconds command...
    local deadline=$(( $(date +%s) + $1 )); shift
    until "$@"; do
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# Windows on screen that xdotool's search finds with the given terms, with or without a window
# manager's frames around them. (A window without a caption has no name without a manager.)
shown_windows() {
    local window
    for window in $(xdotool search "$@" 2>/dev/null); do
        xwininfo -id "$window" 2>/dev/null | grep -q 'Map State: IsViewable' && echo "$window"
    done
}
# Main: 312 x 213 pixels under its menu bar, titled with the program's name.
main_window() {
    local window
    for window in $(shown_windows --name '^Vellori$'); do
        xdotool getwindowgeometry "$window" 2>/dev/null | grep -qE 'Geometry: 312x2[1-9][0-9]' && { echo "$window"; return 0; }
    done
    return 1
}
test_window() { shown_windows --name '^Test Merlin$' | head -n1; }
# The windows from the topmost down: the window manager's list when one runs, else the server's.
stacking_from_top() {
    if xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | grep -q '#'; then
        xprop -root _NET_CLIENT_LIST_STACKING | cut -d'#' -f2 | tr -d ',' | tr ' ' '\n' | grep '^0x' | tac
    else
        xwininfo -root -children | grep -E '^ +0x' | awk '{ print $1 }'
    fi
}
stacking_place() { stacking_from_top | grep -nx "$(printf '0x%x' "$1")" | cut -d: -f1; }
above() { [ "$(stacking_place "$1")" -lt "$(stacking_place "$2")" ]; }

# Sound level of the sink since a byte offset of the recording, or over its last half second.
level_of() { sox -t raw -r 44100 -e signed -b 16 -c 2 - -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }'; }
level_since() { tail -c +$(( $1 + 1 )) "$work/sound.raw" | level_of; }
level_lately() { tail -c 88200 "$work/sound.raw" | level_of; }
loud() { awk "BEGIN { exit !($1 > 0.005) }"; }
quiet_now() { [ "$(stat -c %s "$work/sound.raw")" -ge 88200 ] && ! loud "$(level_lately)"; }
heard_since() { loud "$(level_since "$1")"; }

start_first() {
    "$VELLORI_BIN" >"$work/first.log" 2>&1 &
    first_pid=$!
    wait_for 20 main_window >/dev/null || fail "the running copy's main window did not appear"
}

parec -d vellori_sink.monitor --raw --format=s16le --rate=44100 --channels=2 >"$work/sound.raw" &
recorder_pid=$!
start_first
main=$(main_window)

# The character test window opens over Main, which stays shown.
xdotool windowfocus --sync "$main" 2>/dev/null
xdotool key --window "$main" alt+u; sleep 0.3; xdotool key t
wait_for 10 test_window >/dev/null || fail "the Test Merlin window did not open"
covering=$(test_window)
above "$covering" "$main" || fail "the Test Merlin window does not lie over Main"
# The greeting is over before the later start, so what is heard then is Merlin's answer.
wait_for 40 quiet_now || fail "Merlin did not fall silent after his greeting"

offset=$(stat -c %s "$work/sound.raw")
timeout 20 "$VELLORI_BIN" >"$work/second.log" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "the second start ended with status $status"
grep -q "already running" "$work/second.log" || fail "the second start did not say that a copy runs"
kill -0 "$first_pid" 2>/dev/null || fail "the running copy ended"
wait_for 5 above "$main" "$covering" || fail "Main did not come to the front"
wait_for 20 heard_since "$offset" || fail "Merlin said nothing at the second start (RMS $(level_since "$offset"))"
echo "$name: Main raised over Test Merlin; Merlin heard, RMS $(level_since "$offset")"

# A copy killed outright leaves its socket and lock; the next start takes them over.
kill -9 "$first_pid"; wait "$first_pid" 2>/dev/null; first_pid=""
ls "$XDG_RUNTIME_DIR"/vellori-*.socket >/dev/null 2>&1 || fail "the killed copy left no socket, so nothing was tested"
wait_for 5 sh -c '! xdotool search --name "^Vellori$" >/dev/null 2>&1' || fail "the killed copy's windows stayed"
start_first
timeout 20 "$VELLORI_BIN" >"$work/after-kill.log" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "a later start against the restarted copy ended with status $status"
kill -0 "$first_pid" 2>/dev/null || fail "the restarted copy ended"
echo "$name: passed"
