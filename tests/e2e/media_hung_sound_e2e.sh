#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: a sound server that hangs (SIGSTOP) holds up nothing in the media centre.
# With the server stopped the media centre opens, a file is chosen and played, and the
# window is closed; throughout, the windows answer a key within a few seconds, and the main
# window comes back with its clock going. Runs inside scripts/headless.sh with
# $VELLORI_BIN; exits 77 when it cannot run here.
set -uo pipefail

name=media_hung_sound_e2e
. "$(dirname "$0")/lib/desktop.sh"
needs_program
needs_tools xdotool xwininfo import md5sum pgrep sox
pulse_pid=$(pgrep -f -- "socket=${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" | head -n1)
[ -n "$pulse_pid" ] || skip "no sound server of headless.sh's own to stop"

begin_scenario
# The server must never be left stopped: headless.sh could not end it then. A program that
# does not answer does not end on TERM either.
at_exit() {
    kill -CONT "$pulse_pid" 2>/dev/null
    [ -n "$program_pid" ] || return 0
    kill "$program_pid" 2>/dev/null
    program_ended() { [[ "$(ps -o stat= -p "$program_pid" 2>/dev/null)" != [^Z]* ]]; }
    wait_for 10 program_ended || kill -KILL "$program_pid" 2>/dev/null
}
seconds_since() { calc "$(date +%s.%N) - $1"; }
media_centre() { shown_windows --name '^Media Center$' | head -n1 | grep .; }
open_dialog() { shown_windows --name '^Open$' | head -n1 | grep .; }
picture_of() { import -window "$1" rgb:- 2>/dev/null | md5sum; }
# A window answers when a key it is sent (Tab: the focus moves on) changes its picture.
answers() {  # window what
    local before started
    before=$(picture_of "$1"); started=$(date +%s.%N)
    xdotool key --window "$1" Tab
    changed() { [ "$(picture_of "$1")" != "$before" ]; }
    wait_for 5 changed "$1" || fail "$2: the window did not answer a key within 5 s"
    echo "$name: $2: answered a key in $(seconds_since "$started")s"
}

sox -n -r 22050 -c 1 "$work/song.wav" synth 30 sine 440 vol 0.3 || fail "cannot make the song"
launch_program
wait_for 20 main_window >/dev/null || fail "no main window"
main=$(main_window)
sleep 3   # the greeting is under way
kill -STOP "$pulse_pid" || fail "cannot stop the sound server"

# Functions > Hear Music.
xdotool windowfocus --sync "$main" 2>/dev/null
xdotool key --window "$main" alt+u; sleep 0.3; xdotool key m
wait_for 10 media_centre >/dev/null || fail "the media centre did not open"
media=$(media_centre) || fail "the media centre went away"
answers "$media" "opened with the server stopped"

xdotool key --window "$media" alt+o
wait_for 10 open_dialog >/dev/null || fail "the file dialog did not open"
sleep 0.5
xdotool type --delay 20 "$work/song.wav"; xdotool key Return
dialog_gone() { [ -z "$(open_dialog)" ]; }
wait_for 10 dialog_gone || fail "the file dialog did not close"
xdotool key --window "$media" alt+p
answers "$media" "playing with the server stopped"

closed=$(date +%s.%N)
xdotool key --window "$media" Escape
wait_for 10 main_window >/dev/null || fail "the main window did not come back within 10 s of closing the media centre"
echo "$name: the main window came back $(seconds_since "$closed")s after the close"
main=$(main_window) || fail "the main window went away"
first=$(picture_of "$main")
clock_moved() { [ "$(picture_of "$main")" != "$first" ]; }
wait_for 5 clock_moved || fail "the main window's clock stood still after the close"

kill -CONT "$pulse_pid"
[ -n "$(media_centre)" ] && fail "the media centre stayed open"
kill -0 "$program_pid" 2>/dev/null || fail "the program ended"
echo "$name: passed"
exit 0
