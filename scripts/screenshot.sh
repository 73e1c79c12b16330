#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the README's pictures in docs/ (or the folder given), each on a private headless
# display with the openbox window manager, cropped to what it shows:
#   screenshot.png        the main window in its frame, Merlin beside it reading the time
#   screenshot-alarm.png  the alarm window, with Merlin
#   screenshot-menu.png   Merlin's right-click menu, open beside the main window
# Installs what it needs and builds the program first when there is none in build/ (or
# $VELLORI_BIN), so it works on a fresh clone and without a desktop.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folder=$(realpath -m "${1:-$root/docs}")
program=${VELLORI_BIN:-${VELLORI_BUILD_DIR:-$root/build}/vellori}

if [ -z "${VELLORI_SCREENSHOT_INSIDE:-}" ]; then
    "$root/scripts/install-deps.sh" headless
    if [ ! -x "$program" ]; then
        [ -z "${VELLORI_BIN:-}" ] || { echo "screenshot.sh: no program at $program" >&2; exit 1; }
        "$root/scripts/build.sh" -DVELLORI_TESTS=OFF
    fi
    VELLORI_SCREENSHOT_INSIDE=1 VELLORI_BIN=$program exec "$root/scripts/headless.sh" --wm openbox "$0" "$folder"
fi

mkdir -p "$folder"
work=$(mktemp -d /tmp/vellori-screenshot.XXXXXX)
program_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "screenshot.sh: $*" >&2; sed 's/^/  program: /' "$work/program.log" >&2 || true; exit 1; }
wait_for() {  # seconds command...
    local deadline=$(( $(date +%s) + $1 )); shift
    until "$@"; do
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

XDG_STATE_HOME=$work/state VELLORI_ASSETS=${VELLORI_ASSETS:-$root/assets} "$program" >"$work/program.log" 2>&1 &
program_pid=$!

# The program's own windows on screen (not the window manager's frames), and their sizes.
program_windows() { xdotool search --onlyvisible --classname '^vellori$' 2>/dev/null || true; }
size_of() { xdotool getwindowgeometry --shell "$1" | awk -F= '/WIDTH|HEIGHT/ { printf "%s%s", $2, (/WIDTH/ ? "x" : "\n") }'; }
window_of_size() { local w; for w in $(program_windows); do [[ "$(size_of "$w")" =~ ^$1$ ]] && { echo "$w"; return 0; }; done; return 1; }
merlin() { xdotool search --onlyvisible --name '^Merlin$' 2>/dev/null | head -n1; }
# Main and Main_alrm: 312 x 213 pixels under a menu bar; the splash 298 x 198.
main_window() { window_of_size '312x2[2-9][0-9]'; }
splash_gone() { ! window_of_size '298x198' >/dev/null; }
count_windows() { program_windows | wc -l; }
# Main (or the alarm window) and Merlin alone: he is silent. A third window is his balloon.
silent() { [ "$(count_windows)" -le 2 ]; }
speaking() { [ "$(count_windows)" -ge 3 ]; }

# A window's outer box on the screen, with the frame the window manager drew around it.
box_of() {  # window -> "left top right bottom"
    local info x y w h extents l=0 r=0 t=0 b=0
    info=$(xwininfo -id "$1" 2>/dev/null) || return 1
    x=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$info"); y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info")
    w=$(awk '/Width:/ { print $2 }' <<<"$info"); h=$(awk '/Height:/ { print $2 }' <<<"$info")
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ',')
    [ -n "$extents" ] && read -r l r t b <<<"$extents"
    echo "$((x - l)) $((y - t)) $((x + w + r)) $((y + h + b))"
}
# The screen's picture cut to the boxes given, with a margin on a desktop-like backdrop.
crop_to() {  # picture output boxes...
    local picture=$1 output=$2 left=100000 top=100000 right=0 bottom=0 l t r b; shift 2
    for box in "$@"; do
        read -r l t r b <<<"$box"
        ((l < left)) && left=$l; ((t < top)) && top=$t; ((r > right)) && right=$r; ((b > bottom)) && bottom=$b
    done
    local margin=20 backdrop='#3b6e8f'
    left=$((left > margin ? left - margin : 0)); top=$((top > margin ? top - margin : 0))
    convert "$picture" -fill "$backdrop" -draw 'color 0,0 floodfill' \
        -crop "$((right - left + margin))x$((bottom - top + margin))+$left+$top" +repage "$output"
    echo "screenshot.sh: wrote $output ($(identify -format '%wx%h' "$output"))"
}
# Raw pictures: encoding a PNG of the whole screen would outlast a balloon on a busy machine.
capture() { import -window root "miff:$1"; }

wait_for 30 main_window >/dev/null || fail "the main window did not appear"
wait_for 15 splash_gone || fail "the splash did not close"
main=$(main_window)
wait_for 10 merlin >/dev/null || fail "Merlin did not appear"
figure=$(merlin)
# His greeting ends with his balloon gone: main and Merlin alone.
wait_for 60 silent || fail "Merlin's greeting did not end"

# He walks to his place at the start: wait until he stands still.
still() { local before; before=$(box_of "$figure"); sleep 0.5; [ "$(box_of "$figure")" = "$before" ]; }
wait_for 60 still || fail "Merlin did not stand still"
# Merlin stands on the main window's left, his feet level with its bottom.
read -r ml mt mr mb <<<"$(box_of "$main")"
read -r fl ft fr fb <<<"$(box_of "$figure")"
fw=$((fr - fl)); fh=$((fb - ft))
from_x=$((fl + fw / 2)); from_y=$((ft + fh / 2))
to_x=$((ml - 12 - fw / 2)); to_y=$((mb - fh / 2))
xdotool mousemove --sync "$from_x" "$from_y" mousedown 1
for step in 1 2 3 4 5 6; do
    sleep 0.1
    xdotool mousemove "$((from_x + (to_x - from_x) * step / 6))" "$((from_y + (to_y - from_y) * step / 6))"
done
xdotool mouseup 1
moved() { read -r fl _ _ _ <<<"$(box_of "$figure")"; [ $((fl - (to_x - fw / 2))) -le 4 ] && [ $((fl - (to_x - fw / 2))) -ge -4 ]; }
wait_for 10 moved || fail "Merlin could not be moved beside the main window"

# He reads the date and time ("&Read Date and Time"); the balloon fills word by word, so
# the last picture taken while it is up holds the most of it.
xdotool windowactivate --sync "$main" key alt+r
balloon() { program_windows | grep -vx -e "$main" -e "$figure" | head -n1 || true; }
deadline=$(( $(date +%s) + 30 ))
while [ "$(date +%s)" -lt "$deadline" ]; do
    shown=$(balloon)
    if [ -n "$shown" ] && shown_now=$(box_of "$shown") && capture "$work/candidate.miff" && [ "$(balloon)" = "$shown" ]; then
        mv "$work/candidate.miff" "$work/main.miff"
        shown_box=$shown_now
    elif [ -f "$work/main.miff" ]; then
        break
    fi
    sleep 0.3
done
[ -f "$work/main.miff" ] || fail "the balloon hid before a picture was taken"
crop_to "$work/main.miff" "$folder/screenshot.png" "$(box_of "$main")" "$(box_of "$figure")" "$shown_box"
wait_for 60 silent || fail "Merlin did not finish reading"

# His menu: a right click on his robe (his clear pixels would pass it to the desktop), once
# he stands still again after reading; Esc closes it.
wait_for 60 still || fail "Merlin did not stand still after reading"
read -r fl ft fr fb <<<"$(box_of "$figure")"
xdotool mousemove --sync "$((fl + (fr - fl) / 2))" "$((ft + (fb - ft) * 3 / 4))" click 3
menu() { program_windows | grep -vx -e "$main" -e "$figure" | head -n1 | grep .; }
wait_for 10 menu >/dev/null || fail "Merlin's menu did not open"
sleep 0.5  # drawn once mapped
capture "$work/menu.miff"
crop_to "$work/menu.miff" "$folder/screenshot-menu.png" "$(box_of "$main")" "$(box_of "$figure")" "$(box_of "$(menu)")"
xdotool key Escape
menu_closed() { ! menu >/dev/null; }
wait_for 10 menu_closed || fail "Merlin's menu did not close"

# The alarm window ("Set &Alarm"), which opens where the main window was.
xdotool windowactivate --sync "$main" key alt+a
alarm() { window_of_size '31[24]x21[35]'; }
wait_for 10 alarm >/dev/null || fail "the alarm window did not appear"
sleep 1
capture "$work/alarm.miff"
crop_to "$work/alarm.miff" "$folder/screenshot-alarm.png" "$(box_of "$(alarm)")" "$(box_of "$figure")"
