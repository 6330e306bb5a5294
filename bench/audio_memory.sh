#!/bin/bash
# The show's resident memory and threads with the music off, and while a
# MIDI piece (the demo's KOJO.MID, several instruments) plays, under Xvfb and
# SDL's disk audio driver, for each soundfont given (SDL_SOUNDFONTS; default:
# the one the device finds itself). Samples after SAMPLE_AT (6) seconds and
# again after twice that.
#   bench/audio_memory.sh [build dir] [soundfont...]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
program=$build/TSUKIMI3.SCR
tune=$build/demo/music/KOJO.MID
[ -x "$program" ] && [ -f "$tune" ] || { echo "build first: $program, $tune" >&2; exit 2; }
at=${SAMPLE_AT:-6}
. "$root/tests/e2e/lib.sh"
trap 'stop_xvfb; rm -rf "${E2E_HOME:-/nonexistent}"' EXIT

SCREEN_SIZE=1280x720
start_xvfb "$SCREEN_SIZE"
private_home
convert -size 800x600 gradient:navy-gold -type TrueColor "BMP3:$HOME/a.bmp"
convert -size 800x600 plasma:fractal -seed 3 -type TrueColor "BMP3:$HOME/b.bmp"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_HOME/out.raw"

rss() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
threads() { ls "/proc/$1/task" | wc -l; }

# show MODE LABEL: runs the show with music mode MODE and prints its figures.
show() {
    write_settings "[Screen Option]" "opSpeed=50" "opRmusic=$1" "[Bmp Data]" "$HOME/a.bmp" "$HOME/b.bmp" \
        "[Midi Wave Data]" "$tune"
    rm -f "$SDL_DISKAUDIOFILE"
    "$program" /s 2>>"$E2E_HOME/err" &
    local pid=$!
    wait_window $pid >/dev/null || { echo "no show window" >&2; exit 1; }
    sleep "$at"
    local r1 t1 r2 t2
    r1=$(rss $pid); t1=$(threads $pid)
    sleep "$at"
    r2=$(rss $pid); t2=$(threads $pid)
    xdotool key shift
    wait $pid || true
    printf '%-28s RSS %6d kB then %6d kB, threads %d then %d\n' "$2" "$r1" "$r2" "$t1" "$t2"
    last_rss=$r2
}

fonts=("$@")
[ ${#fonts[@]} -gt 0 ] || fonts=("")
show 0 "music off"
off=$last_rss
for font in "${fonts[@]}"; do
    if [ -n "$font" ]; then export SDL_SOUNDFONTS=$font; else unset SDL_SOUNDFONTS; fi
    show 1 "MIDI ${font:+($(basename "$font"))}"
    awk -v on="$last_rss" -v off="$off" 'BEGIN { printf "  above music off: %.1f MiB\n", (on - off) / 1024 }'
done
