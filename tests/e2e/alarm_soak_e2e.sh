#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end soak: the real program runs on a clock stepped about 20 times faster than real
# time (libfaketime reading a timestamp file), across midnight, a skipped second, both
# daylight-saving changes of America/New_York and a 2-hour jump, while alarms and reminders
# are armed again and again through the windows. Every armed item must ring exactly once,
# near its time, and the resident memory must stay flat.
#
# VELLORI_SOAK_PLAN=short (the default, about 2 minutes) or day (24 hours of program time,
# about 75 minutes; bench/alarm_soak.sh runs it). Runs inside scripts/headless.sh with
# $VELLORI_BIN; exits 77 when it cannot run here.
set -uo pipefail

name=alarm_soak_e2e
plan=${VELLORI_SOAK_PLAN:-short}
. "$(dirname "$0")/lib/desktop.sh"
needs_program
needs_tools xdotool
needs_faketime
faketime_library=$(find_faketime_library)

export TZ=America/New_York
# Program seconds an item may ring after its time: a tick is 20 program seconds, the ring
# follows the announcement by 1.5 s (30 program seconds), and the boxes are looked for
# every few tenths of a second.
late_limit=120
memory_limit_kb=${VELLORI_SOAK_MEMORY_KB:-8192}   # growth allowed from the first warm sample

begin_scenario
clock_file="$work/now"
at_failure() {
    local window
    for window in $(xdotool search --onlyvisible --name '.*' 2>/dev/null); do
        echo "  window $window '$(xdotool getwindowname "$window" 2>/dev/null)' $(xdotool getwindowgeometry "$window" 2>/dev/null | tr '\n' ' ')"
    done
}
# An ended program stays a zombie until waited for, and a zombie still answers kill -0.
program_running() { local state; state=$(ps -o stat= -p "$program_pid" 2>/dev/null) && [[ $state != Z* ]]; }
wall() { date -d "@$1" '+%Y-%m-%d %I:%M:%S %p %Z'; }
epoch() { date -d "$1" +%s; }

# The program's clock: the timestamp file holds seconds since the epoch, re-read on every
# reading of the time. Written by rename, so a reading never sees half a number.
now=0
set_clock() {
    now=$1
    echo "$now" >"$clock_file.new" && mv "$clock_file.new" "$clock_file"
}

# --- the windows -------------------------------------------------------------------------

click_at() { xdotool mousemove "$1" "$2" click 1; sleep 0.3; }
type_at() {  # x y text: replaces a field's text by typing
    click_at "$1" "$2"
    xdotool key ctrl+a
    xdotool type --delay 30 "$3"
}
main_size='312x2[1-9][0-9]'
main_window() { window_of_size "$main_size"; }
alarm_window_shown() { window_of_size 314x215 >/dev/null; }
remind_window() { xdotool search --onlyvisible --name '^Reminder Settings$' 2>/dev/null | head -n1; }
remind_window_shown() { [ -n "$(remind_window)" ]; }

# The selectors take the hour, minute, second and AM/PM of a planned time, as a user types them.
selector_values() { date -d "@$1" '+%-I %M %S %p'; }

arm_alarm() {  # hour minute second meridiem
    local main
    wait_for 10 main_window >/dev/null || fail "no main window to set the alarm from"
    main=$(main_window)
    place_of "$main"
    xdotool windowfocus --sync "$main" 2>/dev/null
    click_at $((X + 96)) $((Y + HEIGHT - 213 + 196))        # "Set Alarm" / "Modify Alarm"
    wait_for 10 alarm_window_shown || fail "the alarm window did not open"
    place_of "$(window_of_size 314x215)"
    local ax=$((X + 1)) ay=$((Y + 1))
    type_at $((ax + 60)) $((ay + 122)) "$1"
    type_at $((ax + 120)) $((ay + 122)) "$2"
    type_at $((ax + 190)) $((ay + 122)) "$3"
    type_at $((ax + 268)) $((ay + 122)) "$4"
    xdotool key alt+s                                        # "&Set Alarm"
    sleep 0.4
    click_at $((ax + 96)) $((ay + 200))                      # "&Accept Settings"
    wait_for 5 sh -c "! xdotool search --onlyvisible --name '.*' getwindowgeometry %@ 2>/dev/null | grep -q 'Geometry: 314x215'" \
        || fail "Accept Settings did not hide the alarm window"
}

arm_reminder() {  # hour minute second meridiem event
    local main remind
    wait_for 10 main_window >/dev/null || fail "no main window to set the reminder from"
    main=$(main_window)
    # Functions > "Set Reminder"; under a window manager the menu can take a moment to map.
    local attempt
    for attempt in 1 2 3; do
        xdotool windowfocus --sync "$main" 2>/dev/null
        xdotool key alt+u; sleep 0.6; xdotool key r
        wait_for 4 remind_window_shown && break
        xdotool key Escape Escape
    done
    remind_window_shown || fail "the reminder window did not open"
    remind=$(remind_window)
    place_of "$remind"
    # Clicks land on the selectors' text, clear of their list buttons.
    type_at $((X + 88)) $((Y + 66)) "$1"
    type_at $((X + 140)) $((Y + 66)) "$2"
    type_at $((X + 196)) $((Y + 66)) "$3"
    type_at $((X + 250)) $((Y + 66)) "$4"
    type_at $((X + 164)) $((Y + 121)) "$5"
    xdotool key alt+a                                        # "&Accept "
    wait_for 5 sh -c "! xdotool search --onlyvisible --name '^Reminder Settings$' >/dev/null 2>&1" \
        || fail "Accept did not close the reminder window"
}

# --- what rang ---------------------------------------------------------------------------

declare -A due=()       # kind -> the program time it should ring at (or since)
expected=0 fired=0 missed=0 doubled=0 late=0
memory_samples=()

sample_memory() { memory_samples+=("$(awk '/^VmRSS:/ { print $2 }' "/proc/$program_pid/status")"); }

# The clock stands still while an item is armed through the windows, so the plan's times hold.
arm() {  # kind program-time [event]
    local kind=$1 at=$2
    [ -z "${due[$kind]:-}" ] || fail "the plan arms the $kind twice"
    echo "$name: $(wall "$now"): arming the $kind for $(wall "$at")"
    case $kind in
        alarm) arm_alarm $(selector_values "$at") ;;
        reminder) arm_reminder $(selector_values "$at") "soak $expected" ;;
    esac
    due[$kind]=$at
    expected=$((expected + 1))
}
# Armed by its wall time, for times that do not follow from `due`: one inside the
# spring-forward gap, one in the hour the fall-back shows twice, one the clock leaps over.
arm_wall() {  # kind hour minute second meridiem due
    local kind=$1
    [ -z "${due[$kind]:-}" ] || fail "the plan arms the $kind twice"
    echo "$name: $(wall "$now"): arming the $kind for $2:$3:$4 $5, due at $(wall "$6")"
    case $kind in
        alarm) arm_alarm "$2" "$3" "$4" "$5" ;;
        reminder) arm_reminder "$2" "$3" "$4" "$5" "soak $expected" ;;
    esac
    due[$kind]=$6
    expected=$((expected + 1))
}

box_kind() {  # window name -> kind
    case $1 in
        "VLR Alarm Triggered....") echo alarm ;;
        "VLR Reminder Service") echo reminder ;;
    esac
}
# Presses Return in a box until it closes: focus may still be moving to it when it first shows.
close_box() {
    local attempt
    for attempt in 1 2 3 4; do
        xdotool windowfocus --sync "$1" 2>/dev/null
        xdotool key Return
        wait_for 1 sh -c "! xdotool search --onlyvisible --name '^VLR ' 2>/dev/null | grep -qx '$1'" && return 0
    done
    return 1
}
# Closes each ringing box and checks that it was expected, once, and in time.
take_boxes() {
    local box title kind
    for box in $(xdotool search --onlyvisible --name '^(VLR Alarm Triggered\.\.\.\.|VLR Reminder Service)$' 2>/dev/null); do
        title=$(xdotool getwindowname "$box" 2>/dev/null) || continue
        kind=$(box_kind "$title")
        if [ -z "${due[$kind]:-}" ]; then
            echo "$name: $(wall "$now"): a $kind box that nothing was armed for"
            doubled=$((doubled + 1))
        else
            local lateness=$((now - due[$kind]))
            echo "$name: $(wall "$now"): the $kind rang, $lateness s after $(wall "${due[$kind]}")"
            if [ "$lateness" -lt -2 ] || [ "$lateness" -gt "$late_limit" ]; then late=$((late + 1)); fi
            fired=$((fired + 1))
            unset "due[$kind]"
        fi
        close_box "$box" || fail "Return did not close the $kind box"
        sample_memory
    done
}
# Items whose time is long past without a box.
check_missed() {
    local kind
    for kind in "${!due[@]}"; do
        if [ $((now - due[$kind])) -gt "$late_limit" ]; then
            echo "$name: $(wall "$now"): the $kind for $(wall "${due[$kind]}") did not ring"
            missed=$((missed + 1))
            unset "due[$kind]"
        fi
    done
}

# Runs the clock at `speed` times real time up to `until`, taking boxes as they come.
speed=20
real_ms() { echo $(( ${EPOCHREALTIME/./} / 1000 )); }
run_until() {
    local until=$1 from=$now started round=0 target
    started=$(real_ms)
    while [ "$now" -lt "$until" ]; do
        target=$(( from + ($(real_ms) - started) * speed / 1000 ))
        [ "$target" -gt "$until" ] && target=$until
        [ "$target" -gt "$now" ] && set_clock "$target"
        sleep 0.05
        round=$((round + 1))
        if [ $((round % 4)) -eq 0 ]; then
            program_running || fail "the program ended at $(wall "$now")"
            take_boxes
            check_missed
        fi
    done
    take_boxes
}
jump_to() {  # the clock leaps forward (or back) in one step
    echo "$name: $(wall "$now"): the clock jumps to $(wall "$1")"
    set_clock "$1"
}
# Runs until nothing is left to ring, and a little longer to see that nothing rings twice.
settle() {
    while [ ${#due[@]} -gt 0 ]; do run_until $((now + 10)); done
    run_until $((now + 30))
}

# --- the plans ---------------------------------------------------------------------------

# Spring forward: 1:59:59 AM EST is followed by 3:00:00 AM EDT; an alarm at 2:30 AM rings at the jump.
spring_forward() {
    jump_to "$(epoch '2026-03-08 01:57:00 EST')"
    run_until $((now + 20))
    arm_wall alarm 2 30 00 AM "$(epoch '2026-03-08 03:00:00 EDT')"
    arm reminder "$(epoch '2026-03-08 03:02:00 EDT')"
    settle
}
# Fall back: 1:59:59 AM EDT is followed by 1:00:00 AM EST. An alarm at 1:30 rings in the
# first 1:30 only; one set during the first hour for 1:02 rings when 1:02 comes round again.
fall_back() {
    jump_to "$(epoch '2026-11-01 01:28:00 EDT')"
    run_until $((now + 20))
    arm alarm "$(epoch '2026-11-01 01:30:00 EDT')"
    run_until "$(epoch '2026-11-01 01:31:30 EDT')"
    arm reminder "$(epoch '2026-11-01 01:33:00 EDT')"
    arm_wall alarm 1 02 00 AM "$(epoch '2026-11-01 01:02:00 EST')"
    run_until "$(epoch '2026-11-01 01:35:00 EDT')"
    jump_to "$(epoch '2026-11-01 01:58:00 EDT')"
    settle
}
# Midnight with a skipped second, then two hours that the clock leaps over.
midnight_and_jump() {
    jump_to "$(epoch '2026-05-04 23:58:00 EDT')"
    run_until $((now + 20))
    arm alarm "$(epoch '2026-05-05 00:00:30 EDT')"
    run_until "$(epoch '2026-05-05 00:00:29 EDT')"
    echo "$name: $(wall "$now"): the clock skips a second"
    set_clock $((now + 2))
    settle
    arm_wall reminder 1 00 00 AM $((now + 20 + 7200))
    run_until $((now + 20))
    jump_to $((now + 7200))
    settle
}
# An ordinary stretch: alarm and reminder every few minutes of program time.
ordinary_hours() {  # from-time hours
    jump_to "$(epoch "$1")"
    local end=$((now + $2 * 3600))
    while [ $((now + 1800)) -le "$end" ]; do
        run_until $((now + 20))
        arm alarm $((now + 300))
        arm reminder $((now + 900))
        run_until $((now + 1780))
    done
    run_until "$end"
    settle
}

plan_short() {
    spring_forward
    fall_back
    midnight_and_jump
}
plan_day() {
    ordinary_hours '2026-03-07 16:00:00 EST' 8
    spring_forward
    ordinary_hours '2026-03-08 03:30:00 EDT' 3
    fall_back
    ordinary_hours '2026-11-01 02:00:00 EST' 4
    midnight_and_jump
    ordinary_hours '2026-05-05 03:00:00 EDT' 5
}

# --- the run -----------------------------------------------------------------------------

xdotool getmouselocation >/dev/null 2>&1 || fail "the display $DISPLAY does not answer"
set_clock "$(epoch '2026-03-07 15:59:30 EST')"
real_start=$(date +%s)
start_program() {
    FAKETIME_FMT=%s FAKETIME_TIMESTAMP_FILE="$clock_file" FAKETIME_NO_CACHE=1 FAKETIME_DONT_FAKE_MONOTONIC=1 \
        LD_PRELOAD="$faketime_library" "$VELLORI_BIN" >"$work/program.log" 2>&1 &
    program_pid=$!
}
main_window_or_exit() { main_window >/dev/null || ! program_running; }
start_program
wait_for 20 main_window_or_exit
# Under a loaded test run the program once failed to reach the X server at start; that is
# not what this soak measures, so one more start is allowed, and reported.
if ! program_running; then
    echo "$name: the program ended at start; starting it once more:"
    sed 's/^/  program: /' "$work/program.log" | tail -n 5
    start_program
fi
wait_for 20 main_window >/dev/null || fail "the main window did not appear"

case $plan in
    short) plan_short ;;
    day) plan_day ;;
    *) skip "unknown plan $plan" ;;
esac
program_running || fail "the program ended"

real_seconds=$(( $(date +%s) - real_start ))
first=${memory_samples[1]:-${memory_samples[0]:-0}}
last=${memory_samples[-1]:-0}
growth=$((last - first))
echo "$name: plan $plan: $expected armed, $fired rang, $missed missed, $doubled unexpected, $late out of time"
echo "$name: resident memory ${first} kB after the second ring, ${last} kB at the end (${growth} kB over ${#memory_samples[@]} rings)"
echo "$name: ${real_seconds} s real"
[ "$missed" -eq 0 ] || fail "$missed armed items did not ring"
[ "$doubled" -eq 0 ] || fail "$doubled boxes rang without an armed item"
[ "$late" -eq 0 ] || fail "$late items rang out of time"
[ "$fired" -eq "$expected" ] || fail "$fired of $expected items rang"
[ "$growth" -le "$memory_limit_kb" ] || fail "the resident memory grew by ${growth} kB"
echo "$name: passed"
exit 0
