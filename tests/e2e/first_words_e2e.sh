#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: Merlin's first word after a click is heard at the sink soon after the click,
# for "Read Date and Time", a click on the date field and the character test's "Test", with
# each voice engine (VELLORI_E2E_VOICES: the voices to try; by default espeak-ng's and
# Flite's awb when it is installed). Prints the delay from each click to the first sound.
# Runs inside scripts/headless.sh with $VELLORI_BIN; exits 77 when it cannot run here.
set -uo pipefail

name=first_words_e2e
. "$(dirname "$0")/lib/desktop.sh"
needs_program
needs_tools xdotool xwininfo parec python3
needs_sound_server

# Far above the 1.5 s the program is built for, and far below the 4.4 s it once took: the
# scenario tells a regression from a loaded machine.
slowest_first_word=3.5

begin_scenario

# The recording is mono 16-bit at 44.1 kHz: a byte offset is a time.
rate=44100
bytes_now() { stat -c %s "$work/sound.raw"; }
# Seconds from byte OFFSET to the first 10 ms of sound after it; nothing while all is quiet.
first_sound_after() {  # offset
    python3 - "$work/sound.raw" "$1" "$rate" <<'EOF'
import array, math, sys
path, offset, rate = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
with open(path, "rb") as recording:
    recording.seek(offset - offset % 2)
    samples = array.array("h", recording.read())
window = rate // 100
for start in range(0, len(samples) - window, window):
    part = samples[start:start + window]
    if math.sqrt(sum(s * s for s in part) / window) / 32768 > 0.01:
        print(f"{start / rate:.3f}")
        break
EOF
}
# Whether the last second of the recording is silent.
quiet_now() {
    local size=$(bytes_now)
    [ "$size" -gt $((2 * rate)) ] && [ -z "$(first_sound_after $((size - 2 * rate)))" ]
}

# Clicks at X,Y inside WINDOW's client area and waits for the first sound after it.
first_word_after_click() {  # label window x y
    local label=$1 window=$2 x=$3 y=$4 offset delay
    wait_for 30 quiet_now || fail "Merlin did not fall silent before $label"
    place_of "$window" || fail "$label: the window is gone"
    xdotool mousemove $((X + x)) $((Y + y))
    offset=$(bytes_now)
    xdotool click 1
    heard() { [ -n "$(first_sound_after "$offset")" ]; }
    wait_for 20 heard || fail "$label: nothing was heard after the click"
    delay=$(first_sound_after "$offset")
    echo "$name: $voice: $label: first word $delay s after the click"
    holds "$delay <= $slowest_first_word" || fail "$label: the first word came $delay s after the click"
}

run_with_voice() {  # voice ("default" for the program's own choice)
    voice=$1
    rm -rf "$work/config"
    mkdir -p "$work/config/vellori"
    [ "$voice" != default ] && printf '[Character]\nvoiceName=%s\n' "$1" >"$work/config/vellori/vellori.ini"
    export XDG_CONFIG_HOME=$work/config
    record_sink "$work/sound.raw" --channels=1 --latency-msec=20
    launch_program
    wait_for 20 main_window >/dev/null || fail "the main window did not appear"
    local main
    main=$(main_window)
    # The greeting first: wait until it has been heard.
    greeted() { [ -n "$(first_sound_after 0)" ]; }
    wait_for 30 greeted || fail "Merlin's greeting was not heard"

    # Command2 "Read Date and Time" at 96,136 (137 x 25) and Label5, the date, at 72,32
    # (177 x 25) in the client area, below the menu bar.
    place_of "$main"
    local menu=$((HEIGHT - 213))
    first_word_after_click "Read Date and Time" "$main" 164 $((menu + 148))
    first_word_after_click "the date field" "$main" 160 $((menu + 44))

    # Functions > Test Merlin, a typed text, then "Test" at 160,184 (97 x 25).
    xdotool windowfocus --sync "$main" 2>/dev/null
    xdotool key --window "$main" alt+u
    sleep 0.5
    xdotool key t
    test_window() { shown_windows --name '^Test Merlin$' | head -n1; }
    wait_for 10 test_window >/dev/null || fail "the character test did not open"
    local tester
    tester=$(test_window)
    xdotool windowfocus --sync "$tester" 2>/dev/null
    xdotool type --delay 20 "Merlin reads this aloud."
    first_word_after_click "the character test" "$tester" 208 196

    stop_recording
    kill "$program_pid" 2>/dev/null
    wait "$program_pid" 2>/dev/null
    program_pid=""
}

# Each engine by default: espeak-ng, and Flite's awb (the program's own choice) when installed.
engines="espeak-ng:en+m3"
compgen -G "/usr/lib/*/libflite_cmu_us_awb.so.1" >/dev/null && engines="$engines flite:awb"
voices=${VELLORI_E2E_VOICES:-$engines}
for voice_name in $voices; do
    run_with_voice "$voice_name"
done
echo "$name: passed"
