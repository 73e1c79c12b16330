#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: an alarm armed through the real windows survives kill -9. Restarted before its
# time, it rings at its second plus 1.5 s; restarted after its time, it rings late at once.
# A corrupt state file neither stops the start nor stays.
# Runs inside scripts/headless.sh with $VELLORI_BIN; exits 77 when it cannot run here.
set -uo pipefail

name=kept_alarm_e2e
. "$(dirname "$0")/lib/desktop.sh"
needs_program
needs_faketime
needs_tools xdotool xwininfo xprop

begin_scenario
state_file=$XDG_STATE_HOME/vellori/state.json
at_failure() { [ -f "$state_file" ] && sed 's/^/  state: /' "$state_file"; }
seconds_since() { calc "$(date +%s.%N) - $1"; }

ring_box() { shown_windows --name '^VLR Alarm Triggered\.\.\.\.$' | head -n1; }
box_visible() { [ -n "$(ring_box)" ]; }

start_at() {  # "YYYY-MM-DD HH:MM:SS" on the program's own clock
    started=$(date +%s.%N)
    launch_program_at "$1"
    wait_for 20 main_window >/dev/null || fail "no main window after a start at $1"
}

arm_alarm() {  # hour minute second AM|PM, through the main window and the alarm window
    local main
    main=$(main_window)
    xdotool windowfocus --sync "$main" 2>/dev/null
    xdotool key --window "$main" alt+u; sleep 0.3; xdotool key a   # Functions > "Set &Alarm"
    wait_for 10 window_of_size 314x215 >/dev/null || fail "the alarm window did not open"
    eval "$(xdotool getwindowgeometry --shell "$(window_of_size 314x215)")"
    local ax=$((X + 1)) ay=$((Y + 1)) x value
    for x in 60 120 190 268; do
        value=$1; shift
        click_at $((ax + x)) $((ay + 122))
        xdotool key ctrl+a
        xdotool type --delay 40 "$value"
    done
    xdotool key alt+s                                           # "&Set Alarm"
    sleep 0.5
    click_at $((ax + 96)) $((ay + 200))                         # "&Accept Settings"
    alarm_hidden() { ! window_of_size 314x215 >/dev/null; }
    wait_for 5 alarm_hidden || fail "Accept Settings did not hide the alarm window"
}

# --- Killed before its time: the restart rings it at its second.
start_at "2026-05-04 10:29:10"
arm_alarm 10 30 00 AM
grep -q '"10:30:00 AM"' "$state_file" || fail "the armed alarm is not in $state_file"
stop_faked_program KILL
start_at "2026-05-04 10:29:40"
# 20 s from the restart to the alarm, then the ring's 1.5 s, within one clock tick.
wait_for 30 box_visible || fail "the kept alarm did not ring"
rang_after=$(seconds_since "$started")
echo "$name: killed and restarted, the alarm rang ${rang_after}s after the restart (expected 21.45s to 23.4s)"
holds "$rang_after >= 21.45 && $rang_after <= 23.4" || fail "the kept alarm rang at ${rang_after}s, not at its second"
xdotool windowfocus --sync "$(ring_box)"
xdotool key Return
box_gone() { ! box_visible; }
wait_for 3 box_gone || fail "OK did not close the ring box"
grep -q '"alarm"' "$state_file" && fail "the rung alarm is still kept"

# --- Killed, and down past its time: the restart rings it late, at once.
arm_alarm 10 31 00 AM
stop_faked_program KILL
start_at "2026-05-04 10:45:00"
wait_for 15 box_visible || fail "the alarm missed while the program was down did not ring late"
echo "$name: missed while down, it rang late $(seconds_since "$started")s after the restart"
# A later start while the box is up brings the main window forward, but not over the box.
timeout 20 "$VELLORI_BIN" >"$work/later.log" 2>&1 || fail "a later start during the ring ended with status $?"
sleep 1
above "$(ring_box)" "$(main_window)" || fail "a later start put the main window over the ring box"
stop_faked_program TERM

# --- A corrupt state file: the program starts and the file is replaced.
printf '{"version": 1, "alarm": {"time": "10:3' >"$state_file"
start_at "2026-05-04 11:00:00"
wait_for 10 sh -c "grep -q '\"version\": 1' '$state_file' && ! grep -q '10:3\$' '$state_file'" \
    || fail "the corrupt state file was not replaced"
kill -0 "$(faked_program_pid)" 2>/dev/null || fail "the program ended after reading a corrupt state file"
echo "$name: passed"
exit 0
