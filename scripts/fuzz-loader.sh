#!/usr/bin/env bash
# Builds the character file loader's fuzz target and runs it for SECONDS (default 60):
# libFuzzer when clang can build it, otherwise a seeded mutation loop. Exits non-zero
# if any input crashes the loader, trips a sanitizer or hangs it.
set -euo pipefail
seconds="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"

compiler="${CXX:-}"
if [ -z "$compiler" ] && command -v clang++ >/dev/null 2>&1; then
    compiler=clang++
fi
build="$root/build-fuzz${compiler:+-$(basename "$compiler")}"
cmake -S "$root" -B "$build" ${compiler:+-DCMAKE_CXX_COMPILER="$compiler"} \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLORI_FUZZ=ON -DVELLORI_TESTS=OFF -DVELLORI_BENCH=OFF >/dev/null
cmake --build "$build" -j2 --target fuzz_character_loader >/dev/null

corpus="$(mktemp -d /tmp/vellori-fuzz.XXXXXX)"
trap 'rm -rf "$corpus"' EXIT
cp "$root/fuzz/seeds/"* "$root/assets/Merlin.acs" "$corpus/"
export QT_QPA_PLATFORM=offscreen
# Qt's own libraries are not instrumented; their allocations must not count as leaks.
export ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}"

target="$build/fuzz/fuzz_character_loader"
if grep -q "VELLORI_HAVE_LIBFUZZER:INTERNAL=1" "$build/CMakeCache.txt"; then
    cd "$corpus"
    "$target" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -max_len=262144 \
        -print_final_stats=1 "$corpus"
else
    cd "$corpus"
    "$target" --seconds "$seconds" "$corpus"/*
fi
