#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: a sound server that hangs (SIGSTOP) before the alarm holds up nothing. The
# kept alarm's box opens at its second plus 1.5 s, the clock on the main window goes on
# changing every second throughout, and the box's OK closes it while the server is stopped.
# Runs inside scripts/headless.sh with $VELLORI_BIN; exits 77 when it cannot run here.
set -uo pipefail

name=alarm_hung_sound_e2e
. "$(dirname "$0")/lib/desktop.sh"
needs_program
needs_faketime
needs_tools xdotool xwininfo import md5sum pgrep
pulse_pid=$(pgrep -f -- "socket=${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" | head -n1)
[ -n "$pulse_pid" ] || skip "no sound server of headless.sh's own to stop"

begin_scenario
export TZ=UTC
# The server must never be left stopped: headless.sh could not end it then.
at_exit() { kill -CONT "$pulse_pid" 2>/dev/null; }
seconds_since() { calc "$(date +%s.%N) - $1"; }
ring_box() { shown_windows --name '^VLR Alarm Triggered\.\.\.\.$' | head -n1; }
box_visible() { [ -n "$(ring_box)" ]; }

# Kept from an earlier run: the alarm for 10:30:00 AM, set a minute before.
mkdir -p "$XDG_STATE_HOME/vellori"
cat >"$XDG_STATE_HOME/vellori/state.json" <<'STATE'
{"version": 1, "alarm": {"time": "10:30:00 AM", "armedAt": "2026-05-04T10:29:00Z"}}
STATE

started=$(date +%s.%N)
launch_program_at "2026-05-04 10:29:40"
wait_for 20 main_window >/dev/null || fail "no main window"
main_alrm() { main_window; }
sleep 6   # the restore's sentences are under way
kill -STOP "$pulse_pid" || fail "cannot stop the sound server"
echo "$name: sound server stopped $(seconds_since "$started")s after the start"

# The main window's picture changes with its clock every second; the longest it stayed
# the same is how long the program did not answer.
last_change=$(date +%s.%N)
last_picture=""
longest=0
rang_after=""
while holds "$(seconds_since "$started") < 30"; do
    window=$(main_alrm) || true
    if [ -n "$window" ]; then
        picture=$(import -window "$window" rgb:- 2>/dev/null | md5sum)
        if [ "$picture" != "$last_picture" ]; then
            gap=$(seconds_since "$last_change")
            holds "$gap > $longest" && longest=$gap
            last_change=$(date +%s.%N); last_picture=$picture
        fi
    fi
    if [ -z "$rang_after" ] && box_visible; then
        rang_after=$(seconds_since "$started")
        echo "$name: the ring box opened ${rang_after}s after the start (alarm second at 20s, ring 1.5s later)"
    fi
    sleep 0.1
done
gap=$(seconds_since "$last_change"); holds "$gap > $longest" && longest=$gap
echo "$name: with the server stopped the main window went at most ${longest}s without a change"
[ -n "$rang_after" ] || fail "no ring box while the sound server was stopped"
# Its second at 20 s, the ring 1.5 s later within one clock tick, and a little for polling.
holds "$rang_after >= 21.45 && $rang_after <= 23.9" || fail "the ring box came at ${rang_after}s, not within 2 s of its time"
holds "$longest < 2.5" || fail "the main window did not answer for ${longest}s"

xdotool windowfocus --sync "$(ring_box)" 2>/dev/null
xdotool key Return
box_gone() { ! box_visible; }
wait_for 5 box_gone || fail "OK did not close the ring box while the server was stopped"
kill -CONT "$pulse_pid"
sleep 2
[ -n "$(faked_program_pid)" ] || fail "the program ended"
echo "$name: passed"
exit 0
