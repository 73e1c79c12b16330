#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end under a real window manager (openbox): Merlin stays above the main window
# through the splash's hand-over and after a click on the main window, and his first
# greeting words reach the sound server within 3 s of the main window appearing.
# Runs inside scripts/headless.sh with $VELLORI_BIN; starts its own headless desktop with
# openbox when none runs; exits 77 when it cannot run here.
set -uo pipefail

name=startup_on_top_e2e
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/lib/desktop.sh"
needs_tools openbox
if [ "${VELLORI_WM:-}" != openbox ]; then
    exec "$root/scripts/headless.sh" --wm openbox bash "$0" "$@"
fi
needs_program
needs_tools xdotool xprop parec python3
needs_sound_server
begin_scenario
spy_pid=""
at_exit() { [ -n "$spy_pid" ] && kill "$spy_pid" 2>/dev/null; }
now() { date +%s.%N; }

# Windows by what they are: the main window by its size (main_window), Merlin by his title.
figure_window() { xdotool search --onlyvisible --name '^Merlin$' 2>/dev/null | head -n1; }
# Above in the window manager's stacking list, and kept above by it.
on_top() {  # figure main
    above "$1" "$2" && xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE
}
describe() {
    echo "stacking: $(xprop -root _NET_CLIENT_LIST_STACKING | cut -d'#' -f2);" \
         "figure $(printf '0x%x' "$1") $(xprop -id "$1" _NET_WM_STATE 2>&1); main $(printf '0x%x' "$2")"
}

# Short fragments, so that the recording ends when it is stopped: its last sample is then
# the moment of the stop, and every sample's time follows from there.
record_sink "$work/sound.raw" --channels=1 --latency-msec=20
# Each change of the window manager's client list, stamped as it happens. The spy's own pid
# is kept: the stamping ends when the spy does.
xprop -root -spy _NET_CLIENT_LIST > >(while read -r line; do echo "$(now) $line"; done >"$work/clients.log") &
spy_pid=$!
launch_program

main_of() { main=$(main_window); }
wait_for 20 main_of || fail "the main window did not appear"
# The moment the window manager took the main window on: its first entry in the spied list.
main_shown_at=$(grep -m1 "$(printf '0x%x' "$main")" "$work/clients.log" | cut -d' ' -f1)
[ -n "$main_shown_at" ] || fail "the window manager never listed the main window"
figure=$(figure_window)
[ -n "$figure" ] || fail "Merlin is not on screen when the main window appears"

# The hand-over leaves him where he was: on screen, above the main window, all along.
for _ in $(seq 30); do
    on_top "$figure" "$main" || fail "Merlin is not above the main window after the hand-over: $(describe "$figure" "$main")"
    xwininfo -id "$figure" | grep -q 'Map State: IsViewable' || fail "Merlin's window went away during the hand-over"
    sleep 0.1
done

# His greeting: the first sound at the sink after the main window appeared.
sleep 4
kill "$recorder_pid"; recording_ended=$(now); wait "$recorder_pid" 2>/dev/null; recorder_pid=""
greeting_after=$(python3 - "$work/sound.raw" "$(awk "BEGIN { print $recording_ended - $main_shown_at }")" ${VELLORI_E2E_SOUND_MAP:+map} <<'EOF'
import array, sys
samples = array.array("h", open(sys.argv[1], "rb").read())
rate = 44100
start = len(samples) - int(float(sys.argv[2]) * rate)  # the sample at which the main window appeared
window = 441  # 10 ms
loud = [(sum(s * s for s in samples[at:at + window]) / window) ** 0.5 > 300
        for at in range(0, len(samples) - window, window)]
first = max(0, start // window)
# Whatever still sounds when the window appears (the splash's fanfare) is not the greeting:
# the greeting is the first sound after the window that follows 200 ms of quiet.
onset = next((index for index in range(first, len(loud))
              if loud[index] and not any(loud[max(0, index - 20):index])), None)
if len(sys.argv) > 3:  # a map of the sound, a mark a tenth of a second, for looking into a failure
    sys.stderr.write(" ".join(("%d" % ((i - first) // 10)) if loud[i] else "." for i in range(max(0, first - 500), len(loud), 10)) + "\n")
print("none" if onset is None else "%.2f" % ((onset - first) * window / rate))
EOF
)
[ "$greeting_after" != none ] || fail "no greeting reached the sound server"
echo "$name: first greeting sound ${greeting_after} s after the main window appeared"
awk "BEGIN { exit !($greeting_after <= 3.0) }" || fail "the greeting came ${greeting_after} s after the main window (at most 3 s)"

# A click on the main window's title bar raises it; Merlin stays above.
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + 60)) $((Y - 8)) click 1
sleep 0.5
on_top "$figure" "$main" || fail "Merlin is not above the main window after a click on it: $(describe "$figure" "$main")"

# A drag of Merlin keeps him on top too.
eval "$(xdotool getwindowgeometry --shell "$figure")"
xdotool mousemove $((X + 64)) $((Y + 90)) mousedown 1 mousemove $((X + 90)) $((Y + 100)) mousemove $((X + 120)) $((Y + 110)) mouseup 1
sleep 0.5
on_top "$figure" "$main" || fail "Merlin is not above the main window after a drag: $(describe "$figure" "$main")"
echo "$name: Merlin above the main window after the hand-over, a click on it and a drag"

exit_through_menu "$main"
echo "$name: passed"
