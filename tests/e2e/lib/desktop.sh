# SPDX-License-Identifier: GPL-3.0-or-later
# What every end-to-end scenario shares: its start and end, finding and reaching the
# program's windows on the X display with or without a window manager, starting and
# stopping the program, hearing the private sound server's sink.
#
# A scenario sets name, sources this file, says what it needs (needs_program, needs_tools,
# needs_sound_server, needs_faketime: each skips the scenario, status 77, when missing),
# then calls begin_scenario. A function at_exit of its own runs first at the end, one
# named at_failure adds to the report of a failure.

skip() { echo "$name: skipped: $*"; exit 77; }
needs_program() {
    [ -x "${VELLORI_BIN:-}" ] || skip "VELLORI_BIN is not an executable"
    [ -n "${DISPLAY:-}" ] || skip "no DISPLAY"
}
needs_tools() {  # command...
    local tool
    for tool; do command -v "$tool" >/dev/null || skip "$tool is not installed"; done
}
needs_sound_server() {
    needs_tools pactl
    pactl info >/dev/null 2>&1 || skip "no sound server"
}
needs_faketime() { [ -n "$(find_faketime_library)" ] || skip "libfaketime is not installed"; }

# The scratch folder $work, which is also where the program keeps its state, removed at the
# end with whatever the scenario left running: the program, a faked one, the recorder.
begin_scenario() {
    work=$(mktemp -d "/tmp/$name.XXXXXX")
    export XDG_STATE_HOME=$work/state
    program_pid=""
    faked_pid=""
    recorder_pid=""
    trap end_scenario EXIT
}
end_scenario() {
    declare -F at_exit >/dev/null && at_exit
    stop_recording
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    stop_faked_program TERM
    wait 2>/dev/null
    rm -rf "$work"
}
# Ends the scenario as failed: the reason, the scenario's own report, a picture of the screen
# when VELLORI_SHOTS names a folder, and the end of each log in $work.
fail() {
    echo "$name: FAILED: $*"
    declare -F at_failure >/dev/null && at_failure
    [ -n "${VELLORI_SHOTS:-}" ] && import -window root "$VELLORI_SHOTS/$name-failure.png" 2>/dev/null
    local log
    for log in "$work"/*.log; do
        [ -f "$log" ] && sed "s|^|  $(basename "$log" .log): |" "$log" | tail -n 20
    done
    exit 1
}

# The first visible window of the program whose size matches WIDTHxHEIGHT (a regular
# expression). Only the program's own windows: not a window manager's frames.
window_of_size() {
    local wanted=$1 window geometry
    for window in $(xdotool search --onlyvisible --classname '^vellori$' 2>/dev/null); do
        geometry=$(xdotool getwindowgeometry --shell "$window" 2>/dev/null) || continue
        eval "$geometry"
        if [[ "${WIDTH}x${HEIGHT}" =~ ^${wanted}$ ]]; then echo "$window"; return 0; fi
    done
    return 1
}

# X, Y, WIDTH, HEIGHT of a window's client area as the server has it: under a window
# manager xdotool reports the position of the frame's content, off by the title bar.
place_of() {
    local info
    info=$(xwininfo -id "$1") || return 1
    X=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$info")
    Y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info")
    WIDTH=$(awk '/Width:/ { print $2 }' <<<"$info")
    HEIGHT=$(awk '/Height:/ { print $2 }' <<<"$info")
}

wait_for() {  # seconds command...
    local deadline=$(( $(date +%s) + $1 )); shift
    until "$@"; do
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# Windows on screen that xdotool's search finds with the given terms, with or without a
# window manager's frames around them. (A window without a caption has no name without a
# manager.)
shown_windows() {
    local window
    for window in $(xdotool search "$@" 2>/dev/null); do
        xwininfo -id "$window" 2>/dev/null | grep -q 'Map State: IsViewable' && echo "$window"
    done
}

# Main and Main_alrm: 312 x 213 pixels under a menu bar whose height depends on the font.
main_size='312x2[1-9][0-9]'
main_window() { window_of_size "$main_size"; }

click_at() { xdotool mousemove "$1" "$2" click 1; sleep 0.2; }

# The windows from the topmost down: the window manager's list when one runs, else the server's.
stacking_from_top() {
    if xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | grep -q '#'; then
        xprop -root _NET_CLIENT_LIST_STACKING | cut -d'#' -f2 | tr -d ',' | tr ' ' '\n' | grep '^0x' | tac
    else
        xwininfo -root -children | grep -E '^ +0x' | awk '{ print $1 }'
    fi
}
# Both places from one reading of the list: windows that come and go on top (Merlin's
# balloon) would shift the places between two readings.
above() {  # upper lower
    local order upper lower
    order=$(stacking_from_top)
    upper=$(grep -nx "$(printf '0x%x' "$1")" <<<"$order" | cut -d: -f1)
    lower=$(grep -nx "$(printf '0x%x' "$2")" <<<"$order" | cut -d: -f1)
    [ -n "$upper" ] && [ -n "$lower" ] && [ "$upper" -lt "$lower" ]
}

# Arithmetic on decimal seconds.
calc() { awk "BEGIN { printf \"%.3f\", $* }"; }
holds() { awk "BEGIN { exit !($*) }"; }

# The program in the background, its output in $work/LOG.log (program unless named), its
# pid in program_pid.
launch_program() {  # [log]
    "$VELLORI_BIN" >"$work/${1:-program}.log" 2>&1 &
    program_pid=$!
}
# libfaketime, preloaded straight into the program. Its faketime wrapper is not used: a
# wrapper that is killed leaves its semaphore behind, and a later one given the same pid
# then fails to start.
find_faketime_library() { ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n1; }
# The program on a clock of its own that starts at "YYYY-MM-DD HH:MM:SS" and runs at the
# real pace; its pid in faked_pid.
launch_program_at() {  # time
    FAKETIME="@$1" FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD="$(find_faketime_library)" \
        "$VELLORI_BIN" >"$work/program.log" 2>&1 &
    faked_pid=$!
}
# Its pid while it runs, nothing once it has ended.
faked_program_pid() {
    local state
    state=$(ps -o stat= -p "${faked_pid:-0}" 2>/dev/null) && [[ $state != Z* ]] && echo "$faked_pid"
}
stop_faked_program() {  # [signal], TERM unless given
    [ -n "${faked_pid:-}" ] || return 0
    kill "-${1:-TERM}" "$faked_pid" 2>/dev/null
    wait "$faked_pid" 2>/dev/null
    # What libfaketime shares with children, left behind when the program could not exit.
    rm -f "/dev/shm/sem.faketime_sem_$faked_pid" "/dev/shm/faketime_shm_$faked_pid"
    faked_pid=""
}
# File > Exit on the main window; the scenario fails unless the program then ends with
# status 0.
exit_through_menu() {  # main-window
    xdotool windowfocus --sync "$1" 2>/dev/null
    xdotool key --window "$1" alt+f
    sleep 0.5
    xdotool key x
    for _ in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$program_pid" 2>/dev/null && fail "File > Exit did not end the program"
    local status
    wait "$program_pid"; status=$?; program_pid=""
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

# What reaches the private sink: its monitor recorded into FILE (16-bit, 44.1 kHz, two
# channels unless the options say otherwise), the recorder's pid in recorder_pid.
record_sink() {  # file [parec options]
    local file=$1; shift
    [ $# -gt 0 ] || set -- --channels=2
    parec -d vellori_sink.monitor --raw --format=s16le --rate=44100 "$@" >"$file" &
    recorder_pid=$!
}
stop_recording() {
    [ -n "${recorder_pid:-}" ] || return 0
    kill "$recorder_pid" 2>/dev/null
    wait "$recorder_pid" 2>/dev/null
    recorder_pid=""
}
# The RMS amplitude (0 to 1) of a two-channel recording read from standard input.
level_of() { sox -t raw -r 44100 -e signed -b 16 -c 2 - -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }'; }
loud() { holds "${1:-0} > 0.005"; }
