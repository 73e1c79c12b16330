#!/usr/bin/env bash
# The test suites, run inside scripts/headless.sh by scripts/test.sh.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
failed=0

(cd "$build" && ctest --output-on-failure --timeout 300 -j2) || failed=1

if [ -x "$root/scripts/fuzz-loader.sh" ]; then
    "$root/scripts/fuzz-loader.sh" "${VELLORI_FUZZ_SECONDS:-60}" || failed=1
fi

for scenario in "$root"/tests/e2e/*.sh; do
    [ -e "$scenario" ] || continue
    name=$(basename "$scenario")
    echo "=== e2e: $name"
    bash "$scenario"; status=$?
    case $status in
        0) echo "=== e2e: $name passed" ;;
        77) echo "=== e2e: $name skipped" ;;
        *) echo "=== e2e: $name FAILED ($status)"; failed=1 ;;
    esac
done
exit $failed
