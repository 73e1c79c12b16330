#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Vellori with its tests and runs them all, each part on a
# private headless desktop of its own (display, window manager, PulseAudio server): unit and
# window tests, the character-file fuzzer for a count of inputs, and the end-to-end scenarios.
# The unit and window tests are also built and run in build-asan/ with AddressSanitizer and
# UBSan (VELLORI_SANITIZE=0 leaves that out). Ends with the summary over all of them and how
# long each phase took.
#
# Lanes run side by side, each on a desktop of its own. The sanitizer build starts beside the
# plain build at idle priority (SCHED_IDLE): it takes only the processor time that nothing
# else of the run wants. After the plain build, the scenarios that hold the program to real
# time (a ring at its second, first words soon after a click) take turns in one lane at normal
# priority, the other scenarios beside them in a second. Only once both are done do the unit
# and window tests (then the packaging scenario), the sanitizer build's tests and the fuzzer
# (a count of inputs, not a time) start, at idle priority: their waits are generous but real,
# and beside the scenarios an idle task could starve past them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# The kernel shares the processors between sessions first, then among a session's tasks. In a
# session of its own, a load started from the caller's shell competes with the run as a whole,
# not with each of its tasks, and its idle lanes get the rest of the run's share, not nothing.
# The packages come first, here, where sudo can still ask for a password.
if [ -z "${VELLORI_TEST_SESSION:-}" ]; then
    began=$(date +%s)
    "$root/scripts/install-deps.sh" test
    export VELLORI_TEST_SESSION="$began $(($(date +%s) - began))"
    # A background child of a script is no group leader, so setsid does not fork: $! is the run.
    setsid "$0" "$@" &
    run=$!
    trap 'kill -TERM "$run" 2>/dev/null || true' INT TERM
    status=0
    wait "$run" || status=$?
    # A signal ends the wait, not the run: wait on while it stops its lanes.
    while kill -0 "$run" 2>/dev/null; do status=0; wait "$run" || status=$?; done
    exit "$status"
fi
read -r began deps_seconds <<<"$VELLORI_TEST_SESSION"
build=${VELLORI_BUILD_DIR:-$root/build}
sanitized=""
[ "${VELLORI_SANITIZE:-1}" = 1 ] && sanitized=${VELLORI_SANITIZED_BUILD_DIR:-$root/build-asan}
work=$(mktemp -d /tmp/vellori-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
export VELLORI_TEST_RESULTS="$work/results"
scenarios_done="$work/scenarios-done"  # made when no scenario runs any longer
echo "time deps $deps_seconds" >"$VELLORI_TEST_RESULTS"

# Sets cpu to the processor seconds (user and system) this shell's finished children used.
# `times` must run in this shell itself, not in a command substitution.
read_cpu() {
    local file="$work/times.$BASHPID"
    times >"$file"
    cpu=$(awk 'END { for (i = 1; i <= 2; i++) { split($i, t, /[ms]/); total += t[1] * 60 + t[2] } printf "%d", total }' "$file")
}
phase() {  # name command...
    local name=$1 begun=$SECONDS cpu status=0 cpu_before
    shift
    read_cpu; cpu_before=$cpu
    "$@" || status=$?
    read_cpu
    echo "time $name $((SECONDS - begun)) $((cpu - cpu_before))" >>"$VELLORI_TEST_RESULTS"
    return "$status"
}
# Runs a command at a priority: normal, or idle. Nice weighs only inside the session's group,
# so five tasks at nice 10 still took a third of its share from a scenario holding real time;
# an idle task (weight 3 against 1024, and its children with it) yields the processor whenever
# a normal one wants it. Without the kernel's session groups, a load outside would leave an
# idle task nothing at all, so there it runs at nice 10.
idle=(chrt --idle 0)
[ "$(cat /proc/sys/kernel/sched_autogroup_enabled 2>/dev/null)" = 1 ] || idle=(nice -n 10)
with_priority() {  # normal|idle command...
    local priority=$1
    shift
    case $priority in
        normal) "$@" ;;
        idle) "${idle[@]}" "$@" ;;
        *) echo "test.sh: unknown priority $priority" >&2; return 2 ;;
    esac
}
# Builds into a folder; what the build printed is shown only when it failed.
build_into() {  # priority folder log cmake-options...
    local priority=$1 folder=$2 log=$3
    shift 3
    VELLORI_BUILD_DIR="$folder" with_priority "$priority" "$root/scripts/build.sh" "$@" >"$log" 2>&1 \
        || { tail -n 60 "$log"; return 1; }
}
# Runs test parts on a headless desktop of their own, under openbox as on a desktop: moving,
# minimising and close requests are its.
tests_in() {  # priority parts build-folder [sanitized-folder]
    VELLORI_TEST_PARTS=$2 with_priority "$1" "$root/scripts/headless.sh" --wm openbox "$root/scripts/run-tests.sh" "${@:3}"
}
# A lane runs in the background as a phase of its own (lane-NAME), in a process group of its
# own so that an interrupted run stops it, its output prefixed with its name.
lanes=()    # every lane started, to stop them all
pending=()  # the lanes not yet waited for
set -m
lane() {  # name command...
    local name=$1
    shift
    { phase "lane-$name" "$@" 2>&1 | sed -u "s/^/$name| /"; } </dev/null &
    lanes+=($!)
    pending+=($!)
}
# Waits for the pending lanes; status turns 1 if any failed.
wait_lanes() {
    local pid
    for pid in "${pending[@]}"; do wait "$pid" || status=1; done
    pending=()
}
# In the background and waited for, because bash holds a signal back until a foreground
# command ends: an interrupt during the build stops it at once.
interruptible() {  # command...
    "$@" </dev/null &
    lanes+=($!)
    wait "$!"
}
stop_lanes() {
    local pid
    trap '' INT TERM
    for pid in "${lanes[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
    wait  # each lane stops its own desktop
    exit 130
}
trap stop_lanes INT TERM

# Scenarios that assert real-time claims, one at a time; the packaging scenario, at idle priority.
timed_scenarios="alarm_ring kept_alarm alarm_hung_sound first_words startup_on_top startup_speech media_hung_sound"
heavy_scenarios="install"
other_scenarios=""
for scenario in "$root"/tests/e2e/*_e2e.sh; do
    scenario=$(basename "$scenario" _e2e.sh)
    [[ " $timed_scenarios $heavy_scenarios " == *" $scenario "* ]] || other_scenarios+=" $scenario"
done

if [ -n "$sanitized" ]; then
    sanitizer_lane() {
        if ! phase sanitizer-build build_into idle "$sanitized" "$work/asan-build.log" \
            -DVELLORI_TESTS=ON -DVELLORI_SANITIZE=ON -DVELLORI_BENCH=OFF -DVELLORI_FUZZ=OFF; then
            echo "=== sanitizer build FAILED"
            { echo "totals 0 1 0"; echo "failure sanitizer build"; } >>"$VELLORI_TEST_RESULTS"
            return 1
        fi
        until [ -e "$scenarios_done" ]; do sleep 1; done
        tests_in idle sanitizers "$build" "$sanitized"
    }
    echo "=== sanitizer build: $sanitized (beside the rest, at idle priority)"
    lane sanitizers sanitizer_lane
fi
echo "=== build: $build"
status=0
if ! interruptible phase build build_into normal "$build" "$work/build.log" -DVELLORI_TESTS=ON; then
    { echo "totals 0 1 0"; echo "failure build"; } >>"$VELLORI_TEST_RESULTS"
    status=1
fi
export VELLORI_BIN="$build/vellori"
export VELLORI_ASSETS="$root/assets"

if [ "$status" -eq 0 ]; then
    sanitizer_build_lane=("${pending[@]}")
    pending=()
    VELLORI_E2E_SCENARIOS=$timed_scenarios lane e2e-timed tests_in normal e2e "$build"
    VELLORI_E2E_SCENARIOS=$other_scenarios lane e2e-other tests_in normal e2e "$build"
    wait_lanes
    pending=("${sanitizer_build_lane[@]}")
    echo "=== the scenarios are done: the unit and window tests, the sanitizer tests and the fuzzer follow"
    : >"$scenarios_done"
    VELLORI_E2E_SCENARIOS=$heavy_scenarios lane tests tests_in idle "tests e2e" "$build"
    lane fuzz tests_in idle fuzz "$build"
fi
: >"$scenarios_done"
wait_lanes

# One summary over every part, however they were run.
awk -v total=$(($(date +%s) - began)) '
    $1 == "totals" { passed += $2; failed += $3; skipped += $4 }
    $1 == "failure" { $1 = ""; print "FAILED" $0 }
    $1 == "detail" { sub(/^detail /, ""); details = details "  " $0 "\n" }
    $1 == "time" { times = times sprintf("  %-28s %5d s%s\n", $2, $3, $4 == "" ? "" : sprintf("  (%d s of processor time)", $4)) }
    END {
        if (details != "") printf "What the failing tests said:\n%s", details
        printf "Phases (wall clock; after the build, the lanes ran side by side):\n%s", times
        printf "  %-28s %5d s\n", "whole test command", total
        printf "%d passed, %d failed, %d skipped\n", passed, failed, skipped
        exit failed > 0
    }' "$VELLORI_TEST_RESULTS" || status=1
exit "$status"
