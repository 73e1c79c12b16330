#!/usr/bin/env bash
# The test suites, run inside scripts/headless.sh by scripts/test.sh: unit and window tests,
# the character-file fuzzer for a bounded time, and the end-to-end scenarios. Ends with one
# summary line over all of them.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
passed=0
failed=0
skipped=0

ctest_log=$(mktemp)
(cd "$build" && ctest --output-on-failure --timeout 300 -j2) 2>&1 | tee "$ctest_log"
summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$ctest_log" | tail -n1)
if [ -n "$summary" ]; then
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
    broken=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$summary")
    passed=$((passed + total - broken)); failed=$((failed + broken))
else
    failed=$((failed + 1))  # ctest itself did not run
fi
rm -f "$ctest_log"

if [ -x "$root/scripts/fuzz-loader.sh" ]; then
    echo "=== fuzz: character file loader for ${VELLORI_FUZZ_SECONDS:-60} s"
    if "$root/scripts/fuzz-loader.sh" "${VELLORI_FUZZ_SECONDS:-60}"; then
        passed=$((passed + 1))
    else
        echo "=== fuzz: FAILED"; failed=$((failed + 1))
    fi
fi

for scenario in "$root"/tests/e2e/*.sh; do
    [ -e "$scenario" ] || continue
    name=$(basename "$scenario")
    echo "=== e2e: $name"
    bash "$scenario"; status=$?
    case $status in
        0) echo "=== e2e: $name passed"; passed=$((passed + 1)) ;;
        77) echo "=== e2e: $name skipped"; skipped=$((skipped + 1)) ;;
        *) echo "=== e2e: $name FAILED ($status)"; failed=$((failed + 1)) ;;
    esac
done

echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
