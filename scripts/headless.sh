#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command inside a private headless desktop: its own Xvfb display and its own
# PulseAudio server whose default sink is a null sink named vellori_sink (record it with
# `parec -d vellori_sink.monitor`). Both are stopped when the command ends.
# With VELLORI_WM=openbox (or a leading `--wm openbox`) a window manager runs on the display
# too, for behaviour that only a real window manager shows (stacking, always-on-top).
set -euo pipefail

window_manager=${VELLORI_WM:-}
if [ "${1:-}" = "--wm" ]; then
    window_manager=${2:?"headless.sh: --wm needs a window manager name"}
    shift 2
fi
case "$window_manager" in
    ""|openbox) ;;
    *) echo "headless.sh: unknown window manager '$window_manager' (only openbox)" >&2; exit 2 ;;
esac

work=$(mktemp -d /tmp/vellori-headless.XXXXXX)
xvfb_pid=""
pulse_pid=""
wm_pid=""
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# Stopped by a signal, it still stops what it started.
trap 'exit 143' TERM INT

# Xvfb picks a free display number and tells us on the given descriptor. Two sessions
# starting at once can race for a number, so check that the display answers and retry.
start_xvfb() {
    rm -f "$work/display"
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
    [ -s "$work/display" ] || return 1
    export DISPLAY=":$(head -n1 "$work/display")"
    # Our own server must be the one answering, not another session's on the same number.
    for _ in $(seq 50); do
        kill -0 "$xvfb_pid" 2>/dev/null || return 1
        xdpyinfo >/dev/null 2>&1 && kill -0 "$xvfb_pid" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}
started=""
for _ in 1 2 3; do
    if start_xvfb; then started=yes; break; fi
    kill "$xvfb_pid" 2>/dev/null || true
    sleep 0.5
done
if [ -z "$started" ]; then
    echo "headless.sh: Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1
fi

# The window manager owns the display once it has set _NET_SUPPORTING_WM_CHECK on the root.
if [ -n "$window_manager" ]; then
    command -v openbox >/dev/null || { echo "headless.sh: openbox is not installed" >&2; exit 1; }
    wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    # A busy machine can make its first start fail to open the display; try again.
    for _ in 1 2 3; do
        openbox --sm-disable >"$work/wm.log" 2>&1 &
        wm_pid=$!
        for _ in $(seq 100); do
            wm_running && break
            kill -0 "$wm_pid" 2>/dev/null || break
            sleep 0.05
        done
        wm_running && break
        kill "$wm_pid" 2>/dev/null || true
        sleep 0.5
    done
    if ! wm_running; then
        echo "headless.sh: openbox did not start:" >&2; cat "$work/wm.log" >&2; exit 1
    fi
    sleep 0.5  # it names itself before it has finished starting
    export VELLORI_WM="$window_manager"
fi

mkdir -p "$work/pulse"
export XDG_RUNTIME_DIR="$work"
# What the program keeps across starts stays in here, never in the user's own state.
export XDG_STATE_HOME="$work/state"
# Settings too: a developer's own choices (voice off, say) must not change what tests hear.
export XDG_CONFIG_HOME="$work/config"
export PULSE_RUNTIME_PATH="$work/pulse"
export PULSE_STATE_PATH="$work/pulse"
export PULSE_SERVER="unix:$work/pulse/native"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disallow-exit \
    --system=false -F /dev/null \
    -L "module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1" \
    -L "module-null-sink sink_name=vellori_sink rate=44100 channels=2" \
    -L "module-always-sink" >"$work/pulse.log" 2>&1 &
pulse_pid=$!
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
if pactl info >/dev/null 2>&1; then
    pactl set-default-sink vellori_sink >/dev/null
else
    echo "headless.sh: PulseAudio did not start; going on without sound" >&2
    sed 's/^/  /' "$work/pulse.log" >&2 || true
    unset PULSE_SERVER
fi

set +e
"$@"
status=$?
exit $status
