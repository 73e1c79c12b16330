#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: the real program starts with the splash, hands over to "Vellori" with a live
# clock, Merlin's greeting reaches the sound server, and File > Exit ends the program cleanly.
# Runs inside scripts/headless.sh with $VELLORI_BIN; exits 77 when it cannot run here.
set -uo pipefail

name=startup_speech_e2e
skip() { echo "$name: skipped: $*"; exit 77; }
. "$(dirname "$0")/lib/desktop.sh"
[ -x "${VELLORI_BIN:-}" ] || skip "VELLORI_BIN is not an executable"
[ -n "${DISPLAY:-}" ] || skip "no DISPLAY"
for tool in xdotool parec sox pactl; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
pactl info >/dev/null 2>&1 || skip "no sound server"

work=$(mktemp -d /tmp/$name.XXXXXX)
export XDG_STATE_HOME=$work/state   # whatever the program keeps stays in this scenario
program_pid=""
recorder_pid=""
cleanup() {
    [ -n "$recorder_pid" ] && kill "$recorder_pid" 2>/dev/null
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "$name: FAILED: $*"
    sed 's/^/  program: /' "$work/program.log" | tail -n 20
    exit 1
}
record_sink "$work/sound.raw"
launch_program

# The splash: a borderless window of 296 x 196 pixels plus its one-pixel border.
splash_shown() { window_of_size 298x198 >/dev/null; }
wait_for 10 splash_shown || fail "the splash did not appear"

# Main, by its size. (Titles don't tell: a window without a caption still carries the
# program's name.)
main_shown() { main_window >/dev/null; }
wait_for 15 main_shown || fail "the main window did not appear"
splash_shown && fail "the splash is still shown after the hand-over"
# The greeting follows the appearing and "Greet" animations: wait for it to be heard.
sound_level() { level_of <"$work/sound.raw"; }
heard() { loud "$(sound_level)"; }
wait_for 25 heard || fail "Merlin's greeting did not reach the sound server (RMS $(sound_level))"
echo "$name: sound at the sink, RMS amplitude $(sound_level)"
stop_recording

exit_through_menu "$(main_window)"
echo "$name: passed"
