#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: one running copy per desktop. A second start brings forward the window the
# user last worked in (the character test, not Main left shown behind it), Merlin speaks
# (heard at the sound server), and
# the second process ends with status 0; a copy killed outright leaves its socket and lock
# behind, and they do not block the next start.
# Runs inside scripts/headless.sh with $VELLORI_BIN; exits 77 when it cannot run here.
set -uo pipefail

name=running_copy_e2e
. "$(dirname "$0")/lib/desktop.sh"
needs_program
[ -n "${XDG_RUNTIME_DIR:-}" ] || skip "no XDG_RUNTIME_DIR"
needs_tools xdotool xwininfo xprop parec sox
needs_sound_server
begin_scenario
test_window() { shown_windows --name '^Test Merlin$' | head -n1; }

# Sound level of the sink since a byte offset of the recording, or over its last half second.
level_since() { tail -c +$(( $1 + 1 )) "$work/sound.raw" | level_of; }
level_lately() { tail -c 88200 "$work/sound.raw" | level_of; }
quiet_now() { [ "$(stat -c %s "$work/sound.raw")" -ge 88200 ] && ! loud "$(level_lately)"; }
heard_since() { loud "$(level_since "$1")"; }

start_first() {
    launch_program first
    wait_for 20 main_window >/dev/null || fail "the running copy's main window did not appear"
}

record_sink "$work/sound.raw"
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
kill -0 "$program_pid" 2>/dev/null || fail "the running copy ended"
# The window in use stays in front: Main, shown behind it, does not come over it.
sleep 1
above "$covering" "$main" || fail "Main came over the Test Merlin window the user was in"
wait_for 20 heard_since "$offset" || fail "Merlin said nothing at the second start (RMS $(level_since "$offset"))"
echo "$name: Test Merlin kept in front of Main; Merlin heard, RMS $(level_since "$offset")"

# A copy killed outright leaves its socket and lock; the next start takes them over.
kill -9 "$program_pid"; wait "$program_pid" 2>/dev/null; program_pid=""
ls "$XDG_RUNTIME_DIR"/vellori-*.socket >/dev/null 2>&1 || fail "the killed copy left no socket, so nothing was tested"
wait_for 5 sh -c '! xdotool search --name "^Vellori$" >/dev/null 2>&1' || fail "the killed copy's windows stayed"
start_first
timeout 20 "$VELLORI_BIN" >"$work/after-kill.log" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "a later start against the restarted copy ended with status $status"
kill -0 "$program_pid" 2>/dev/null || fail "the restarted copy ended"
echo "$name: passed"
