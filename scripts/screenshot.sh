#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes docs/screenshot.png (or the file given): the main window with Merlin and his
# balloon as he greets the user, photographed on a private headless display. Uses the
# program in build/ (or $VELLORI_BIN); build it first with scripts/build.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
output=$(realpath -m "${1:-$root/docs/screenshot.png}")
program=${VELLORI_BIN:-${VELLORI_BUILD_DIR:-$root/build}/vellori}

if [ -z "${VELLORI_SCREENSHOT_INSIDE:-}" ]; then
    [ -x "$program" ] || { echo "screenshot.sh: no program at $program; run scripts/build.sh first" >&2; exit 1; }
    VELLORI_SCREENSHOT_INSIDE=1 VELLORI_BIN=$program exec "$root/scripts/headless.sh" "$0" "$output"
fi

work=$(mktemp -d /tmp/vellori-screenshot.XXXXXX)
program_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
wait_for() {  # seconds command...
    local deadline=$(( $(date +%s) + $1 )); shift
    until "$@"; do
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        sleep 0.02
    done
}

VELLORI_ASSETS=${VELLORI_ASSETS:-$root/assets} "$program" >"$work/program.log" 2>&1 &
program_pid=$!

# The program's windows (the root window has no class).
visible_windows() { xdotool search --onlyvisible --class '.' 2>/dev/null || true; }
window_sizes() { for window in $(visible_windows); do xdotool getwindowgeometry "$window" 2>/dev/null; done; }
# Main: 312 x 213 pixels under its menu bar.
main_shown() { window_sizes | grep -qE 'Geometry: 312x2[1-9][0-9]'; }
# Main, Merlin and his balloon, once the splash has gone: one quick look, as the balloon
# is up for a second or two.
balloon_shown() { [ "$(visible_windows | wc -l)" -ge 3 ]; }
splash_gone() { ! window_sizes | grep -q 'Geometry: 298x198'; }
wait_for 20 main_shown || { echo "screenshot.sh: the main window did not appear" >&2; cat "$work/program.log" >&2; exit 1; }
wait_for 10 splash_gone || { echo "screenshot.sh: the splash did not close" >&2; exit 1; }
wait_for 20 balloon_shown || { echo "screenshot.sh: Merlin's balloon did not appear" >&2; exit 1; }

# The balloon fills word by word and soon hides: keep the last picture taken while it
# was still up, which holds the whole sentence.
# Raw pictures: encoding a PNG of the whole screen would outlast the balloon on a busy machine.
capture() { import -window root "miff:$1"; }
while capture "$work/candidate.miff" && balloon_shown; do
    mv "$work/candidate.miff" "$work/screen.miff"
    sleep 0.15
done
[ -f "$work/screen.miff" ] || { echo "screenshot.sh: the balloon hid before a picture was taken" >&2; exit 1; }

# A desktop-like backdrop in place of the bare server's black (xsetroot has no effect on
# this server), then the smallest box around the windows, with a margin.
backdrop='#3b6e8f'
mkdir -p "$(dirname "$output")"
convert "$work/screen.miff" -fill "$backdrop" -draw 'color 0,0 floodfill' \
    -trim +repage -bordercolor "$backdrop" -border 24 "$output"
echo "screenshot.sh: wrote $output ($(identify -format '%wx%h' "$output"))"
