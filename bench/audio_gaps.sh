#!/bin/bash
# Silence between chained pieces (WAVE -> MIDI, MIDI -> MIDI, MIDI -> WAVE)
# under SDL's disk audio driver, with the process's threads and memory, for
# each soundfont given (default: the one the device finds itself).
#   bench/audio_gaps.sh [build dir] [soundfont...]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
exe=$build/bench/tsukimi3_audio_gaps
[ -x "$exe" ] || { echo "build first: $exe" >&2; exit 2; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
run() {
    rm -f "$out/out.raw"
    echo "== soundfont: ${1:-as the device finds it}"
    env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/out.raw" ${1:+SDL_SOUNDFONTS="$1"} \
        "$exe" "${ROUNDS:-5}" 2> >(grep -v "disk i/o audio driver" >&2)
}
if [ $# -eq 0 ]; then run ""; else for font in "$@"; do run "$font"; done; fi
