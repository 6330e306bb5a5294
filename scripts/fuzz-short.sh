#!/bin/sh
# Builds every libFuzzer target with clang in build-fuzz and runs each one
# for a while from its seed corpus: fuzz-short.sh [seconds per target, default 20].
#   TSUKIMI3_FUZZ_JOBS        targets run at the same time (default 2)
#   TSUKIMI3_FUZZ_TIMEOUT     seconds one input may take before it counts as
#                             a finding (default 2)
#   TSUKIMI3_FUZZ_RSS_MB      the memory a target may hold before that counts
#                             as a finding, and the largest single allocation
#                             (default 1024)
#   TSUKIMI3_SHARED_TESTDATA  the shared test data (default ../shared/testdata
#                             beside the clone); its matching files join the
#                             seeds when it exists
# The seeds are fuzz/seeds/<target>/ (the settings targets share
# fuzz/seeds/settings/). Findings are written to build-fuzz/fuzz/crashes/;
# the script fails if any target finds one or reports a leak.
set -eu
seconds=${1:-20}
jobs=${TSUKIMI3_FUZZ_JOBS:-2}
timeout=${TSUKIMI3_FUZZ_TIMEOUT:-2}
rss=${TSUKIMI3_FUZZ_RSS_MB:-1024}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
shared=${TSUKIMI3_SHARED_TESTDATA:-$root/../shared/testdata}
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DTSUKIMI3_FUZZ=ON \
    -DTSUKIMI3_TESTS=OFF -DTSUKIMI3_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Everything defined under fuzz/, and only that.
ninja -C "$build" fuzz/all
out="$build/fuzz"
mkdir -p "$out/crashes" "$out/corpus"
rm -rf "$out/seeds" "$out/status"
mkdir -p "$out/seeds" "$out/status"

# seeds_of TARGET: the seed folder and the shared files' extensions for it.
seeds_of() {
    case $1 in
    fuzz_settings_*) echo "settings" ;;
    fuzz_picture_bmp) echo "picture_bmp bmp dib" ;;
    fuzz_picture_icon) echo "picture_icon ico cur" ;;
    fuzz_picture_wmf) echo "picture_wmf wmf" ;;
    fuzz_music_midi) echo "music_midi mid" ;;
    fuzz_music_wave) echo "music_wave wav" ;;
    *) echo "" ;;
    esac
}

# stage TARGET: gathers the target's seeds in one folder of the build.
stage() {
    entry=$(seeds_of "$1")
    folder=${entry%% *}
    dest="$out/seeds/$1"
    [ -n "$folder" ] && [ -d "$root/fuzz/seeds/$folder" ] || {
        echo "fuzz-short: no seed folder fuzz/seeds/$folder for $1" >&2
        return 1
    }
    mkdir -p "$dest"
    cp "$root/fuzz/seeds/$folder"/* "$dest/"
    [ -d "$shared" ] || return 0
    for ext in ${entry#"$folder"}; do
        # Any letter case; a shared file is named after its group too, so
        # that a good and a bad file of one name both stay.
        find "$shared" -type f -iname "*.$ext" | while IFS= read -r file; do
            group=$(basename "$(dirname "$file")")
            cp "$file" "$dest/shared-$group-$(basename "$file")"
        done
    done
}

# run TARGET: one fuzzing run; its status lands in status/TARGET.
run() {
    name=$1
    exe="$out/$name"
    mkdir -p "$out/corpus/$name"
    if "$exe" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb="$rss" -print_final_stats=1 \
        -artifact_prefix="$out/crashes/$name-" "$out/corpus/$name" "$out/seeds/$name" \
        >"$out/$name.log" 2>&1; then
        echo 0 >"$out/status/$name"
    else
        echo 1 >"$out/status/$name"
    fi
}

targets=""
for exe in "$out"/fuzz_*; do
    [ -x "$exe" ] && [ -f "$exe" ] || continue
    name=$(basename "$exe")
    stage "$name"
    targets="$targets $name"
done
[ -n "$targets" ] || { echo "fuzz-short: no fuzz targets in $out" >&2; exit 1; }

# The targets dealt round-robin into lanes; each lane runs its share one
# after another, and the lanes run side by side.
pids=""
lane=0
while [ "$lane" -lt "$jobs" ]; do
    share=""
    i=0
    for name in $targets; do
        [ $((i % jobs)) -eq "$lane" ] && share="$share $name"
        i=$((i + 1))
    done
    if [ -n "$share" ]; then
        (
            for name in $share; do
                echo "fuzz-short: $name for ${seconds}s"
                run "$name"
            done
        ) &
        pids="$pids $!"
    fi
    lane=$((lane + 1))
done
for pid in $pids; do
    wait "$pid"
done

failed=0
for name in $targets; do
    status=$(cat "$out/status/$name" 2>/dev/null || echo 1)
    seeds=$(find "$out/seeds/$name" -type f | wc -l)
    printf 'fuzz-short: %s (%s seeds): ' "$name" "$seeds"
    grep -E '^#[0-9]+.*DONE' "$out/$name.log" | tail -n 1 || echo
    if [ "$status" != 0 ]; then
        echo "fuzz-short: $name FAILED, see $out/$name.log" >&2
        grep -E '^(==[0-9]+==ERROR|SUMMARY)' "$out/$name.log" >&2 || true
        failed=1
    fi
done
exit $failed
