# SPDX-License-Identifier: GPL-3.0-or-later
# Finding and reaching the program's windows on the X display, with or without a window
# manager. Sourced by the end-to-end scenarios.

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
