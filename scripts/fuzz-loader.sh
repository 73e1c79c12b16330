#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the character file loader's fuzz target and runs it for SECONDS (default 60), or for
# a count of inputs with `--runs N` (the same coverage on a busy machine as on a quiet one):
# libFuzzer when clang can build it, otherwise a seeded mutation loop. Exits non-zero
# if any input crashes the loader, trips a sanitizer, leaks or hangs it.
#
# Every input that fails is kept in the crash folder (fuzz-crashes/ beside the sources, or
# $VELLORI_FUZZ_CRASHES), named there when the run ends. Replay one with
#   build-fuzz-clang++/fuzz/fuzz_character_loader fuzz-crashes/<file>
# and once the loader is fixed, move it to fuzz/seeds/: every later run starts from it.
set -euo pipefail
seconds=60
runs=""
if [ "${1:-}" = "--runs" ]; then
    runs=${2:?"fuzz-loader.sh: --runs needs a count"}
    [[ "$runs" =~ ^[0-9]+$ ]] || { echo "fuzz-loader.sh: --runs wants a whole number, not '$runs'" >&2; exit 2; }
else
    seconds=${1:-60}
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
crashes="${VELLORI_FUZZ_CRASHES:-$root/fuzz-crashes}"

compiler="${CXX:-}"
if [ -z "$compiler" ] && command -v clang++ >/dev/null 2>&1; then
    compiler=clang++
fi
build="$root/build-fuzz${compiler:+-$(basename "$compiler")}"
cmake -S "$root" -B "$build" ${compiler:+-DCMAKE_CXX_COMPILER="$compiler"} \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLORI_FUZZ=ON -DVELLORI_TESTS=OFF -DVELLORI_BENCH=OFF >/dev/null
cmake --build "$build" -j2 --target fuzz_character_loader >/dev/null

# The working corpus grows with what the fuzzer finds and is thrown away; the crash
# folder is not.
work="$(mktemp -d /tmp/vellori-fuzz.XXXXXX)"
trap 'rm -rf "$work"' EXIT
corpus="$work/corpus"
started="$work/started"
mkdir -p "$corpus" "$crashes"
touch "$started"
crashes="$(cd "$crashes" && pwd)"
cp "$root/fuzz/seeds/"* "$root/assets/Merlin.acs" "$corpus/"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="handle_abort=1:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"

report() {
    local found
    found=$(find "$crashes" -type f -newer "$started" | wc -l)
    if [ "$found" -gt 0 ]; then
        echo "fuzz-loader: $found failing input(s) kept in $crashes:"
        find "$crashes" -type f -newer "$started" -printf '  %f\n'
    else
        echo "fuzz-loader: no failing input; the crash folder is $crashes"
    fi
}

target="$build/fuzz/fuzz_character_loader"
status=0
cd "$corpus"
if grep -q "VELLORI_HAVE_LIBFUZZER:INTERNAL=1" "$build/CMakeCache.txt"; then
    if [ -n "$runs" ]; then budget=(-runs="$runs"); else budget=(-max_total_time="$seconds"); fi
    "$target" "${budget[@]}" -timeout=5 -rss_limit_mb=2048 -max_len=262144 \
        -detect_leaks=1 -artifact_prefix="$crashes/" -print_final_stats=1 "$corpus" || status=$?
else
    if [ -n "$runs" ]; then budget=(--runs "$runs"); else budget=(--seconds "$seconds"); fi
    "$target" "${budget[@]}" --crashes "$crashes" "$corpus"/* || status=$?
fi
report
exit "$status"
