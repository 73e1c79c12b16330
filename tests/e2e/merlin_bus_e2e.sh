#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: Merlin for scripts, on a session bus of the scenario's own. With no copy
# running, `vellori --say` has the bus start one from a service file that names this
# build, and the words are heard after the greeting; with a copy running, --say is heard
# and shown in the balloon, --stop silences a long speech, --read-selection reads the
# primary selection (set by xclip) or else the clipboard; refusals end with status 1 and
# usage errors with 2; without a bus --say says so; without a service file the command
# starts the program itself.
# Runs inside scripts/headless.sh with $VELLORI_BIN; exits 77 when it cannot run here.
set -uo pipefail

name=merlin_bus_e2e
. "$(dirname "$0")/lib/desktop.sh"
needs_program
needs_tools dbus-daemon gdbus xclip xdotool xwininfo parec sox
needs_sound_server
begin_scenario
bus_pid=""
selection_pids=()
# The bus goes last: the program it started is stopped before it.
at_exit() {
    for pid in "${selection_pids[@]}" $program_pid; do kill "$pid" 2>/dev/null; done
    [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null
}

# The bus starts what lies in $work/services with the environment of this scenario.
mkdir -p "$work/services"
write_service_file() {
    printf '[D-BUS Service]\nName=org.vellori.Vellori\nExec=%s\n' "$VELLORI_BIN" >"$work/services/org.vellori.Vellori.service"
}
write_service_file
cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work</listen>
  <servicedir>$work/services</servicedir>
  <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
CONF
dbus-daemon --config-file="$work/bus.conf" --nofork --print-address=3 3>"$work/address" 2>"$work/bus.log" &
bus_pid=$!
wait_for 10 test -s "$work/address" || fail "the session bus did not start"
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/address")

property() {  # name
    gdbus call --session --dest org.vellori.Vellori --object-path /org/vellori/Vellori/Merlin \
        --method org.freedesktop.DBus.Properties.Get org.vellori.Vellori.Merlin1 "$1" 2>/dev/null
}
speaking() { [ "$(property Speaking)" = "(<true>,)" ]; }
not_speaking() { [ "$(property Speaking)" = "(<false>,)" ]; }
owner_pid() {
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.GetConnectionUnixProcessID org.vellori.Vellori 2>/dev/null | grep -o '[0-9]\+' | tail -n1
}
level_since() { tail -c +$(( $1 + 1 )) "$work/sound.raw" | level_of; }
heard_since() { loud "$(level_since "$1")"; }
quiet_now() { [ "$(stat -c %s "$work/sound.raw")" -ge 88200 ] && ! loud "$(tail -c 88200 "$work/sound.raw" | level_of)"; }
recorded() { stat -c %s "$work/sound.raw"; }
# The balloon: a window of the program that is neither Merlin (128 x 128) nor a main window.
balloon_shown() {
    local window
    for window in $(xdotool search --onlyvisible --classname '^vellori$' 2>/dev/null); do
        place_of "$window" || continue
        [ "${WIDTH}x${HEIGHT}" = 128x128 ] && continue
        [[ "${WIDTH}x${HEIGHT}" =~ ^${main_size}$ ]] && continue
        return 0
    done
    return 1
}
no_balloon() { ! balloon_shown; }
say() { timeout 120 "$VELLORI_BIN" "$@"; }

record_sink "$work/sound.raw"

# --- no copy runs: the bus starts one, and the words come after the greeting. The name is
# claimed once the main window has queued its greeting, 5.25 s after the splash opens, so
# the request cannot have been taken sooner.
started=$(date +%s.%N)
say --say "Started by the session bus." >"$work/activated.log" 2>&1
status=$?
taken_after=$(calc "$(date +%s.%N) - $started")
program_pid=$(owner_pid)
[ -n "$program_pid" ] || fail "no program owns org.vellori.Vellori after the first --say"
[ "$status" -eq 0 ] || fail "--say through activation ended with status $status"
holds "$taken_after >= 5.25" || fail "the request was taken $taken_after s after the start, before the greeting was queued"
heard_since 0 || fail "nothing was heard after activation"
echo "$name: activation started the program (pid $program_pid); the request was taken after the greeting was queued, $taken_after s"

# --- a running copy: heard at the sink and shown in the balloon
wait_for 60 quiet_now || fail "Merlin did not fall silent"
wait_for 10 no_balloon || fail "the greeting's balloon stayed"
offset=$(recorded)
say --say "Build finished" >"$work/say.log" 2>&1 || fail "--say ended with status $?"
# The balloon first: it goes a moment after the voice, while the recording keeps the sound.
wait_for 20 balloon_shown || fail "no balloon came up for --say"
wait_for 20 heard_since "$offset" || fail "--say was not heard (RMS $(level_since "$offset"))"
echo "$name: --say heard (RMS $(level_since "$offset")) and shown in the balloon"

# --- --stop silences a long speech
wait_for 60 quiet_now || fail "Merlin did not fall silent after --say"
long=$(for _ in $(seq 40); do printf 'This sentence goes on for a long while. '; done)
say --say "$long" >"$work/long.log" 2>&1 || fail "the long --say ended with status $?"
wait_for 30 speaking || fail "Merlin did not start the long speech"
say --stop >"$work/stop.log" 2>&1 || fail "--stop ended with status $?"
wait_for 10 not_speaking || fail "Merlin is still speaking after --stop"
wait_for 10 quiet_now || fail "the sink was not silent after --stop"
echo "$name: --stop silenced a long speech"

# --- --read-selection: the primary selection, else the clipboard, else a refusal
printf 'Selected words' | xclip -selection primary -quiet 2>/dev/null &
selection_pids+=($!)
wait_for 5 sh -c '[ "$(xclip -o -selection primary 2>/dev/null)" = "Selected words" ]' || fail "xclip did not take the selection"
offset=$(recorded)
say --wait --read-selection >"$work/selection.log" 2>&1 || fail "--read-selection ended with status $?"
heard_since "$offset" || fail "the selection was not heard"
kill "${selection_pids[@]}" 2>/dev/null; wait "${selection_pids[@]}" 2>/dev/null; selection_pids=()
printf 'Copied words' | xclip -selection clipboard -quiet 2>/dev/null &
selection_pids+=($!)
wait_for 5 sh -c '[ "$(xclip -o -selection clipboard 2>/dev/null)" = "Copied words" ]' || fail "xclip did not take the clipboard"
offset=$(recorded)
say --wait --read-selection >"$work/clipboard.log" 2>&1 || fail "--read-selection from the clipboard ended with status $?"
heard_since "$offset" || fail "the clipboard was not heard"
kill "${selection_pids[@]}" 2>/dev/null; wait "${selection_pids[@]}" 2>/dev/null; selection_pids=()
say --read-selection >"$work/nothing.log" 2>&1
status=$?
[ "$status" -eq 1 ] || fail "--read-selection with nothing selected ended with status $status"
grep -q "nothing is selected" "$work/nothing.log" || fail "--read-selection with nothing selected did not say so"
echo "$name: --read-selection read the selection, then the clipboard, then refused"

# --- refusals (1) and usage errors (2), each with one line on standard error
check_status() {  # expected pattern command...
    local expected=$1 pattern=$2; shift 2
    "$@" >"$work/check.log" 2>&1
    local status=$?
    [ "$status" -eq "$expected" ] || fail "'$*' ended with status $status, not $expected"
    grep -q -- "$pattern" "$work/check.log" || fail "'$*' did not say '$pattern'"
}
check_status 1 "no animation 'Juggle'" say --play Juggle
check_status 1 "not valid UTF-8" sh -c 'printf "caf\351" | "$0" --say -' "$VELLORI_BIN"
check_status 1 "empty" sh -c 'printf "  " | "$0" --say -' "$VELLORI_BIN"
check_status 2 "needs the name" say --play
check_status 2 "unexpected" say --stop --later
say --list-animations | grep -qx Greet || fail "--list-animations does not list Greet"
say --list-voices | grep -qx "espeak-ng:en" || fail "--list-voices does not list espeak-ng:en"
check_status 1 "No voice 'flite:nosuchvoice' is installed" say --voice flite:nosuchvoice
say --voice espeak-ng:en-gb || fail "--voice espeak-ng:en-gb was refused"
check_status 1 "no session bus" env DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" "$VELLORI_BIN" --say "Hello"
echo "$name: refusals end with 1, usage errors with 2"

# --- a copy that ends while a script waits on it: the script is told, with status 1
say --wait --say "$long" >"$work/ended.log" 2>&1 &
waiting=$!
wait_for 30 speaking || fail "Merlin did not start the long speech"
kill "$program_pid"
wait "$waiting"
status=$?
[ "$status" -eq 1 ] || fail "--wait on a copy that ended gave status $status"
grep -q "ended before the request finished" "$work/ended.log" || fail "--wait on a copy that ended did not say so"
echo "$name: --wait tells when the running copy ends under it"

# --- no copy and no service file: the command starts the program itself
kill "$program_pid" 2>/dev/null; wait_for 20 sh -c '! kill -0 '"$program_pid"' 2>/dev/null' || fail "the program did not end"
program_pid=""
wait_for 10 sh -c '[ -z "$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus --method org.freedesktop.DBus.NameHasOwner org.vellori.Vellori | grep true)" ]' \
    || fail "the name outlived the program"
rm "$work/services/org.vellori.Vellori.service"
gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus --method org.freedesktop.DBus.ReloadConfig >/dev/null
say --wait --say "Started by the command." >"$work/started.log" 2>&1
status=$?
program_pid=$(owner_pid)
[ "$status" -eq 0 ] || fail "--wait --say without a service file ended with status $status"
[ -n "$program_pid" ] || fail "no program owns the name after --say started one"
echo "$name: passed"
