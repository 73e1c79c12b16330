#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Time from starting the program to its first window (the splash) being taken on by the
# window manager, over several starts. Usage, inside scripts/headless.sh --wm openbox:
#   bench/splash-time.sh build/vellori [starts]
# Prints each start's time and the median, lowest and highest.
set -euo pipefail
program=${1:?"usage: splash-time.sh <vellori> [starts]"}
starts=${2:-10}
root=$(cd "$(dirname "$0")/.." && pwd)
export VELLORI_ASSETS=${VELLORI_ASSETS:-$root/assets}
[ -n "${DISPLAY:-}" ] || { echo "splash-time.sh: run it inside scripts/headless.sh --wm openbox" >&2; exit 2; }
work=$(mktemp -d /tmp/vellori-splash.XXXXXX)
trap 'rm -rf "$work"' EXIT

clients() { xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -c '0x' || true; }
for start in $(seq "$starts"); do
    # A home of its own each time: no kept state, the same first start every time.
    mkdir -p "$work/$start"
    before=$(clients)
    began=$(date +%s%N)
    HOME=$work/$start XDG_CONFIG_HOME=$work/$start/config XDG_DATA_HOME=$work/$start/data \
        "$program" >/dev/null 2>&1 &
    pid=$!
    until [ "$(clients)" -gt "$before" ]; do
        kill -0 "$pid" 2>/dev/null || { echo "splash-time.sh: the program ended before its splash" >&2; exit 1; }
        sleep 0.005
    done
    shown=$(date +%s%N)
    echo "start $start: $(( (shown - began) / 1000000 )) ms"
    kill "$pid"; wait "$pid" 2>/dev/null || true
    # The next start waits for this one's windows to be gone.
    until [ "$(clients)" -le "$before" ]; do sleep 0.05; done
done | tee "$work/times"
awk '{ print $3 }' "$work/times" | sort -n | awk '{ t[NR] = $1 } END {
    median = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
    printf "splash after: median %d ms, lowest %d ms, highest %d ms over %d starts\n", median, t[1], t[NR], NR
}'
