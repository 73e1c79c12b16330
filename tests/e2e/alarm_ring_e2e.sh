#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: an alarm set through the real windows with the mouse and the keyboard rings
# at its second plus 1.5 s, in one box "Alarm Ringing !!!" titled "VLR Alarm Triggered....".
# Runs inside scripts/headless.sh with $VELLORI_BIN; exits 77 when it cannot run here.
set -uo pipefail

name=alarm_ring_e2e
. "$(dirname "$0")/lib/desktop.sh"
needs_program
needs_faketime
needs_tools xdotool xwininfo

# The program starts at 10:29:35 AM on its own clock; the alarm is for 10:30:00 AM.
fake_start="2026-05-04 10:29:35"
alarm_offset=25          # seconds from the fake start to the alarm
ring_delay=1.5           # the ring follows the announcement by this much
begin_scenario
seconds_since_start() { calc "$(date +%s.%N) - $real_start"; }
program_running() { [ -n "$(faked_program_pid)" ]; }

xdotool getmouselocation >/dev/null 2>&1 || fail "the display $DISPLAY does not answer"

real_start=$(date +%s.%N)
launch_program_at "$fake_start"

# Main comes 5.25 s after the splash.
wait_for 20 main_window >/dev/null || fail "the main window did not appear"
main=$(main_window)
place_of "$main"
click_at $((X + 96)) $((Y + HEIGHT - 213 + 196))            # "Set &Alarm"

# The alarm window: no title bar, a one-pixel border around its 312 x 213 client area.
wait_for 10 window_of_size 314x215 >/dev/null || fail "the alarm window did not open"
alarm=$(window_of_size 314x215)
place_of "$alarm"
ax=$((X + 1)); ay=$((Y + 1))
type_into() {  # x y text: click the selector's field, replace its text by typing
    click_at $((ax + $1)) $((ay + $2))
    xdotool key ctrl+a
    xdotool type --delay 40 "$3"
}
type_into 60 122 "10"
type_into 120 122 "30"
type_into 190 122 "0"      # typed values arrive in the list's form: "00"
type_into 268 122 "am"     # and "AM"
xdotool key alt+s                                             # "&Set Alarm"
sleep 0.5
[ -n "${VELLORI_SHOTS:-}" ] && import -window root "$VELLORI_SHOTS/$name-alarm-set.png"
click_at $((ax + 96)) $((ay + 200))                           # "&Accept Settings"
wait_for 5 sh -c "! xdotool search --onlyvisible --name '.*' getwindowgeometry %@ 2>/dev/null | grep -q 'Geometry: 314x215'" \
    || fail "Accept Settings did not hide the alarm window"

armed_at=$(seconds_since_start)
if holds "$armed_at > $alarm_offset - 2"; then
    fail "setting the alarm took until ${armed_at}s, too close to the alarm at ${alarm_offset}s"
fi
echo "$name: alarm armed ${armed_at}s after start"

# The clock ticks once a second at a phase of its own, so the box comes between the
# armed second plus 1.5 s and plus 2.5 s. The slack after that is for a loaded machine's
# polling and mapping; a ring two ticks late still fails.
earliest=$(calc "$alarm_offset + $ring_delay - 0.05")
latest=$(calc "$alarm_offset + $ring_delay + 1.0 + 1.5")
box_visible() { xdotool search --onlyvisible --name '^VLR Alarm Triggered\.\.\.\.$' >/dev/null 2>&1; }
wait_for $((alarm_offset + 8)) box_visible || fail "no ring box by $(seconds_since_start)s"
rang_at=$(seconds_since_start)
echo "$name: ring box at ${rang_at}s (expected ${earliest}s to ${latest}s)"
if holds "$rang_at < $earliest || $rang_at > $latest"; then
    fail "the ring box came at ${rang_at}s, outside ${earliest}s to ${latest}s"
fi

box=$(xdotool search --onlyvisible --name '^VLR Alarm Triggered\.\.\.\.$' | head -n1)
[ "$(xdotool getwindowname "$box")" = "VLR Alarm Triggered...." ] || fail "the ring box has the wrong title"
xwininfo -id "$box" | grep -q "Map State: IsViewable" || fail "the ring box is not viewable"
[ -n "${VELLORI_SHOTS:-}" ] && import -window root "$VELLORI_SHOTS/$name-ring.png"
xdotool windowfocus --sync "$box"
if command -v xclip >/dev/null; then
    # The box's text is selectable: a triple click on it puts it in the primary selection.
    place_of "$box"
    xdotool mousemove $((X + 35)) $((Y + 18)) click --repeat 3 1
    sleep 0.3
    xclip -o -selection primary >"$work/box.txt" 2>/dev/null
    grep -qx "Alarm Ringing !!!" "$work/box.txt" || fail "the ring box does not say Alarm Ringing !!!: $(cat "$work/box.txt")"
else
    echo "$name: xclip is not installed; the box text was not read"
fi
# The alarm sound lasts 3 s: with the box still open 4 s on, it is in its second pass.
# Once OK is pressed it falls silent (Merlin may still finish his sentence).
if command -v parec >/dev/null && command -v sox >/dev/null; then
    record_level() {  # seconds
        timeout "$1" parec -d vellori_sink.monitor --raw --format=s16le --rate=44100 --channels=2 \
            --latency-msec=20 >"$work/ring.raw" 2>/dev/null
        sox -t raw -r 44100 -e signed -b 16 -c 2 "$work/ring.raw" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }'
    }
    while holds "$(seconds_since_start) < $rang_at + 4"; do sleep 0.1; done
    level=$(record_level 1)
    echo "$name: sound level 4 s into the ring: RMS $level"
    holds "${level:-0} > 0.005" || fail "the ring's sound did not repeat while its box was open (RMS $level)"
fi
xdotool key Return
wait_for 3 sh -c "! xdotool search --onlyvisible --name '^VLR Alarm Triggered' >/dev/null 2>&1" || fail "OK did not close the ring box"
if command -v parec >/dev/null && command -v sox >/dev/null; then
    quiet() { level=$(record_level 1); holds "${level:-1} < 0.002"; }
    wait_for 12 quiet || fail "the ring's sound went on after its box was dismissed (RMS $level)"
    echo "$name: silent $(calc "$(seconds_since_start) - $rang_at")s after the ring box opened"
fi

# One box per alarm: nothing rings again, and the program goes on.
sleep 3
box_visible && fail "a second ring box opened"
program_running || fail "the program ended"
echo "$name: passed"
exit 0
