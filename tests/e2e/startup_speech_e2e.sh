#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: the real program starts with the splash, hands over to "Vellori" with a live
# clock, Merlin's greeting reaches the sound server, and File > Exit ends the program cleanly.
# Runs inside scripts/headless.sh with $VELLORI_BIN; exits 77 when it cannot run here.
set -uo pipefail

name=startup_speech_e2e
. "$(dirname "$0")/lib/desktop.sh"
needs_program
needs_tools xdotool parec sox
needs_sound_server
begin_scenario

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
