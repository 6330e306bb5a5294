#!/bin/sh
# Builds every libFuzzer target with clang in build-fuzz and runs each one
# for a few seconds: fuzz-short.sh [seconds per target, default 20].
# Crashes are written to build-fuzz/fuzz/crashes/; the script fails if any
# target finds one.
set -eu
seconds=${1:-20}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DTSUKIMI3_FUZZ=ON \
    -DTSUKIMI3_TESTS=OFF -DTSUKIMI3_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Everything defined under fuzz/, and only that.
ninja -C "$build" fuzz/all
mkdir -p "$build/fuzz/crashes" "$build/fuzz/corpus"
failed=0
ran=0
for exe in "$build"/fuzz/fuzz_*; do
    [ -x "$exe" ] && [ -f "$exe" ] || continue
    name=$(basename "$exe")
    ran=$((ran + 1))
    mkdir -p "$build/fuzz/corpus/$name"
    echo "fuzz-short: $name for ${seconds}s"
    if ! "$exe" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$build/fuzz/crashes/$name-" "$build/fuzz/corpus/$name" \
        >"$build/fuzz/$name.log" 2>&1; then
        echo "fuzz-short: $name FAILED, see $build/fuzz/$name.log" >&2
        failed=1
    fi
    grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::peak_rss_mb)' "$build/fuzz/$name.log" || true
done
[ "$ran" -gt 0 ] || { echo "fuzz-short: no fuzz targets in $build/fuzz" >&2; exit 1; }
exit $failed
