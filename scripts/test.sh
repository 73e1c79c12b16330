#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Vellori with its tests and runs them all inside a private
# headless display and PulseAudio server: unit and window tests, the character-file fuzzer
# for a bounded time, and the end-to-end scenarios. The unit and window tests are also built
# and run in build-asan/ with AddressSanitizer and UBSan (VELLORI_SANITIZE=0 leaves that out).
# Ends with the summary over all of them and how long each phase took.
#
# The sanitizer build compiles (at low priority) while the plain tests run: those spend most
# of their time waiting on real time, so the compiler gets the processors they leave. Its
# tests then run beside the fuzzer, each on a display of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELLORI_BUILD_DIR:-$root/build}
sanitized=""
[ "${VELLORI_SANITIZE:-1}" = 1 ] && sanitized=${VELLORI_SANITIZED_BUILD_DIR:-$root/build-asan}
work=$(mktemp -d /tmp/vellori-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
export VELLORI_TEST_RESULTS="$work/results"
: >"$VELLORI_TEST_RESULTS"
started=$SECONDS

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
# Builds into a folder; what the build printed is shown only when it failed.
build_into() {  # niceness folder log cmake-options...
    local niceness=$1 folder=$2 log=$3
    shift 3
    VELLORI_BUILD_DIR="$folder" nice -n "$niceness" "$root/scripts/build.sh" "$@" >"$log" 2>&1 \
        || { tail -n 60 "$log"; return 1; }
}
tests_in() {  # parts build-folder [sanitized-folder]
    VELLORI_TEST_PARTS=$1 "$root/scripts/headless.sh" --wm openbox "$root/scripts/run-tests.sh" "${@:2}"
}

phase deps "$root/scripts/install-deps.sh" test
echo "=== build: $build"
phase build build_into 0 "$build" "$work/build.log" -DVELLORI_TESTS=ON
export VELLORI_BIN="$build/vellori"
export VELLORI_ASSETS="$root/assets"

sanitizer_build=""
if [ -n "$sanitized" ]; then
    echo "=== sanitizer build: $sanitized (beside the tests, at low priority)"
    ( phase sanitizer-build build_into 10 "$sanitized" "$work/asan-build.log" \
          -DVELLORI_TESTS=ON -DVELLORI_SANITIZE=ON -DVELLORI_BENCH=OFF -DVELLORI_FUZZ=OFF ) &
    sanitizer_build=$!
fi
# Under a window manager, as on a desktop: moving, minimising and close requests are its.
status=0
tests_in "tests e2e" "$build" || status=1

if [ -n "$sanitizer_build" ]; then
    if wait "$sanitizer_build"; then
        tests_in fuzz "$build" >"$work/fuzz.log" 2>&1 &
        fuzzer=$!
        tests_in sanitizers "$build" "$sanitized" || status=1
        wait "$fuzzer" || status=1
        cat "$work/fuzz.log"
    else
        echo "=== sanitizer build FAILED"
        echo "totals 0 1 0" >>"$VELLORI_TEST_RESULTS"; echo "failure sanitizer build" >>"$VELLORI_TEST_RESULTS"
        status=1
        tests_in fuzz "$build" || true
    fi
else
    tests_in fuzz "$build" || status=1
fi

# One summary over every part, however they were run.
awk -v total=$((SECONDS - started)) '
    $1 == "totals" { passed += $2; failed += $3; skipped += $4 }
    $1 == "failure" { $1 = ""; print "FAILED" $0 }
    $1 == "detail" { sub(/^detail /, ""); details = details "  " $0 "\n" }
    $1 == "time" { times = times sprintf("  %-28s %5d s%s\n", $2, $3, $4 == "" ? "" : sprintf("  (%d s of processor time)", $4)) }
    END {
        if (details != "") printf "What the failing tests said:\n%s", details
        printf "Phases (wall clock; the sanitizer build ran beside the tests):\n%s", times
        printf "  %-28s %5d s\n", "whole test command", total
        printf "%d passed, %d failed, %d skipped\n", passed, failed, skipped
        exit failed > 0
    }' "$VELLORI_TEST_RESULTS" || status=1
exit "$status"
