#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The test suites, run inside scripts/headless.sh by scripts/test.sh: unit and window tests
# (again in a second build with the sanitizers when its folder is given), the character-file
# fuzzer for a count of inputs (VELLORI_FUZZ_RUNS, 12000 unless set), and the end-to-end scenarios. Ends with one summary line over
# all of them and how long each took.
#
#   run-tests.sh BUILD [SANITIZED_BUILD]
#
# VELLORI_TEST_PARTS picks the parts to run ("tests sanitizers fuzz e2e", the default);
# VELLORI_E2E_SCENARIOS names the scenarios to run (alarm_ring, ...; all of them unless set);
# with VELLORI_TEST_RESULTS naming a file, the totals, the failures and the times are added
# to it as well, so that scripts/test.sh can sum parts run apart.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
sanitized_build=${2:-}   # the same tests built with the sanitizers, when given
parts=" ${VELLORI_TEST_PARTS:-tests sanitizers fuzz e2e} "
passed=0
failed=0
skipped=0
failures=()   # what failed, named again at the end where a short log still shows it
details=()    # the first lines of what failing tests said, for the same short log
timings=()    # "part seconds"

wanted() { [[ "$parts" == *" $1 "* ]]; }
timed() {  # part command...
    local part=$1 started=$SECONDS
    shift
    "$@"
    timings+=("$part $((SECONDS - started))")
}

# The numbers of the failed tests whose only trouble was LeakSanitizer's own tracer crashing
# while it stopped the process's threads at exit: no finding, and no failure of the test.
tracer_crashes() {  # ctest-log
    awk '
        /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / { number = $3; gsub(/[#:]/, "", number); failing = /\*\*\*Failed/ }
        !failing { next }
        /LeakSanitizer has encountered a fatal error/ { crashed[number] = 1 }
        /ERROR: (LeakSanitizer|AddressSanitizer)|runtime error:|: Failure$|\[  FAILED  \]/ { found[number] = 1 }
        END { for (n in crashed) if (!(n in found)) print n }' "$1"
}
# Such a test runs once more without the leak check LeakSanitizer could not make (memory errors
# and undefined behaviour are still checked); if it passes then, the log counts it passed and
# says so. Any other failure stands as it was.
rerun_tracer_crashes() {  # build-folder ctest-log
    local folder=$1 log=$2 numbers again
    numbers=$(tracer_crashes "$log" | sort -n | paste -sd, -)
    [ -n "$numbers" ] || return 0
    echo "=== LeakSanitizer's tracer crashed at the exit of test(s) $numbers: running them once more without the leak check"
    again=$(mktemp)
    (cd "$folder" && ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" ctest --output-on-failure --timeout 600 -I "0,0,0,$numbers") 2>&1 | tee "$again"
    if grep -qE '^100% tests passed' "$again"; then
        local count broken total
        count=$(tr ',' '\n' <<<"$numbers" | wc -l)
        read -r broken total < <(sed -nE 's/^[0-9]+% tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1 \2/p' "$log" | tail -n1)
        # The failure list and the summary as if they had passed the first time.
        for number in ${numbers//,/ }; do sed -i -E "/^[[:space:]]+$number - /d" "$log"; done
        echo "$(( (total - broken + count) * 100 / total ))% tests passed, $((broken - count)) tests failed out of $total" >>"$log"
    fi
    rm -f "$again"
}

# Runs one build folder's ctest suite and adds its results to the totals.
run_ctest() {  # label build-folder [ctest arguments]
    local label=$1 folder=$2 log summary total broken
    shift 2
    echo "=== $label: ctest in $folder"
    log=$(mktemp)
    (cd "$folder" && ctest --output-on-failure --timeout 600 -j2 "$@") 2>&1 | tee "$log"
    rerun_tracer_crashes "$folder" "$log"
    summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n1)
    if [ -n "$summary" ]; then
        total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
        broken=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$summary")
        passed=$((passed + total - broken)); failed=$((failed + broken))
        while read -r line; do failures+=("$label: $line"); done < <(sed -n '/^The following tests FAILED:/,$p' "$log" | grep -E '^[[:space:]]+[0-9]+ - ')
        # A test's failure with its expected and actual values, a few lines each.
        while IFS= read -r line; do details+=("$label: $line"); done < <(grep -E -A5 ': Failure$' "$log" | head -n 60)
    else
        echo "=== $label: ctest did not run"; failed=$((failed + 1)); failures+=("$label: ctest did not run")
    fi
    rm -f "$log"
}

wanted tests && timed tests run_ctest tests "$build"

# The same unit and window tests built with AddressSanitizer and UBSan: any memory error,
# undefined behaviour or leak in the program's own code fails its test.
run_sanitized_ctest() {
    local -x ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}"
    local -x LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
    local -x UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
    run_ctest sanitizers "$sanitized_build"
}
[ -n "$sanitized_build" ] && wanted sanitizers && timed sanitizers run_sanitized_ctest

# A count of inputs, not a time: at idle priority a time would test fewer on a busy machine.
run_fuzzer() {
    local runs=${VELLORI_FUZZ_RUNS:-12000}
    echo "=== fuzz: character file loader, $runs inputs"
    if "$root/scripts/fuzz-loader.sh" --runs "$runs"; then
        passed=$((passed + 1))
    else
        echo "=== fuzz: FAILED"; failed=$((failed + 1)); failures+=("fuzz")
    fi
}
[ -x "$root/scripts/fuzz-loader.sh" ] && wanted fuzz && timed fuzz run_fuzzer

run_scenarios() {
    local scenario name status started scenarios=()
    if [ -n "${VELLORI_E2E_SCENARIOS:-}" ]; then
        for name in $VELLORI_E2E_SCENARIOS; do scenarios+=("$root/tests/e2e/${name}_e2e.sh"); done
    else
        scenarios=("$root"/tests/e2e/*.sh)
    fi
    for scenario in "${scenarios[@]}"; do
        [ -e "$scenario" ] || { echo "=== e2e: no scenario $scenario"; failed=$((failed + 1)); failures+=("e2e: no $(basename "$scenario")"); continue; }
        name=$(basename "$scenario")
        echo "=== e2e: $name"
        started=$SECONDS
        bash "$scenario"; status=$?
        timings+=("e2e/${name%.sh} $((SECONDS - started))")
        case $status in
            0) echo "=== e2e: $name passed"; passed=$((passed + 1)) ;;
            77) echo "=== e2e: $name skipped"; skipped=$((skipped + 1)) ;;
            *) echo "=== e2e: $name FAILED ($status)"; failed=$((failed + 1)); failures+=("e2e: $name") ;;
        esac
    done
}
# A chosen few are one lane of several, timed by the caller; each scenario is timed here.
if wanted e2e; then
    if [ -n "${VELLORI_E2E_SCENARIOS:-}" ]; then run_scenarios; else timed e2e run_scenarios; fi
fi

for detail in "${details[@]}"; do echo "  $detail"; done
for failure in "${failures[@]}"; do echo "FAILED $failure"; done
for timing in "${timings[@]}"; do echo "time ${timing% *}: ${timing##* } s"; done
echo "$passed passed, $failed failed, $skipped skipped"
if [ -n "${VELLORI_TEST_RESULTS:-}" ]; then
    {
        echo "totals $passed $failed $skipped"
        for failure in "${failures[@]}"; do echo "failure $failure"; done
        for detail in "${details[@]}"; do echo "detail $detail"; done
        for timing in "${timings[@]}"; do echo "time $timing"; done
    } >>"$VELLORI_TEST_RESULTS"
fi
[ "$failed" -eq 0 ]
