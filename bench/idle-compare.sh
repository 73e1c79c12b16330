#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Idle cost of the whole program beside a bare Qt clock window, side by side in one run:
# both start on the same private display, settle, then their CPU time is read from /proc
# over the same window of time. Usage, from a bench build folder:
#   scripts/headless.sh bench/idle-compare.sh build-bench [seconds] [windows]
# Prints each one's CPU time and share of a core, and the ratio; with several windows, one
# after the other on the same two processes, a line per window and the median ratio; then
# each one's resident memory at the end, and its ratio.
# With VELLORI_QUIET=1 Merlin is in quiet mode (his options in a private settings folder).
set -euo pipefail
build=${1:?"usage: idle-compare.sh <build folder with VELLORI_BENCH=ON> [seconds]"}
seconds=${2:-30}
windows=${3:-1}
settle=${VELLORI_SETTLE_SECONDS:-20}  # past the splash, the greeting and its balloon
root=$(cd "$(dirname "$0")/.." && pwd)
export VELLORI_ASSETS=${VELLORI_ASSETS:-$root/assets}
[ -n "${DISPLAY:-}" ] || { echo "idle-compare.sh: run it inside scripts/headless.sh" >&2; exit 2; }

settings=""
if [ "${VELLORI_QUIET:-0}" = 1 ]; then
    settings=$(mktemp -d /tmp/vellori-quiet.XXXXXX)
    mkdir -p "$settings/vellori"
    printf '[Character]\nquiet=true\n' >"$settings/vellori/vellori.ini"
    XDG_CONFIG_HOME=$settings "$build/vellori" >/dev/null 2>&1 &
else
    "$build/vellori" >/dev/null 2>&1 &
fi
program=$!
"$build/bench/bare_clock" >/dev/null 2>&1 &
clock=$!
trap 'kill $program $clock 2>/dev/null; wait 2>/dev/null; [ -z "$settings" ] || rm -rf "$settings"' EXIT
sleep "$settle"

cpu_ns() {  # nanoseconds on a CPU so far, over all threads of a process
    local total=0 task
    for task in /proc/$1/task/*/schedstat; do
        total=$(( total + $(cut -d' ' -f1 "$task" 2>/dev/null || echo 0) ))
    done
    echo "$total"
}
measure_window() {
    local program_before clock_before program_used clock_used
    program_before=$(cpu_ns $program); clock_before=$(cpu_ns $clock)
    sleep "$seconds"
    program_used=$(( $(cpu_ns $program) - program_before ))
    clock_used=$(( $(cpu_ns $clock) - clock_before ))
    echo "$program_used $clock_used"
}
resident_kb() {  # resident memory of a process now
    awk '/^VmRSS:/ { print $2 }' /proc/$1/status
}
print_resident() {
    awk -v p="$(resident_kb $program)" -v c="$(resident_kb $clock)" 'BEGIN {
        printf "resident:    vellori %.1f MB, bare clock %.1f MB, ratio %.2f\n", p / 1024, c / 1024, (c > 0 ? p / c : 0)
    }'
}
if [ "$windows" = 1 ]; then
    read -r program_used clock_used < <(measure_window)
    awk -v p="$program_used" -v c="$clock_used" -v s="$seconds" 'BEGIN {
        printf "vellori:     %7.1f ms CPU in %d s = %.3f %% of a core\n", p / 1e6, s, 100 * p / 1e9 / s
        printf "bare clock:  %7.1f ms CPU in %d s = %.3f %% of a core\n", c / 1e6, s, 100 * c / 1e9 / s
        if (c > 0) printf "ratio:       %.2f\n", p / c
    }'
    print_resident
    exit 0
fi
results=$(for _ in $(seq "$windows"); do measure_window; done)
awk -v s="$seconds" '{
    printf "window %2d: vellori %6.1f ms, bare clock %6.1f ms CPU in %d s, ratio %.2f\n", NR, $1 / 1e6, $2 / 1e6, s, ($2 > 0 ? $1 / $2 : 0)
}' <<<"$results"
awk '$2 > 0 { print $1 / $2 }' <<<"$results" | sort -n | awk '{ ratio[NR] = $1 } END {
    median = NR % 2 ? ratio[(NR + 1) / 2] : (ratio[NR / 2] + ratio[NR / 2 + 1]) / 2
    printf "ratio over %d windows: median %.2f, lowest %.2f, highest %.2f\n", NR, median, ratio[1], ratio[NR]
}'
print_resident
