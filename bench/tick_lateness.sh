#!/bin/bash
# How late the show's ticks come while a large picture is decoded: the show
# window at 1920 x 1080 with two 800 x 600 pictures and a 6000 x 4000 one
# between them, at speed 100, for SECONDS (20) seconds under Xvfb, with its
# ticks logged; then the lateness of every tick (its interval beyond the
# timer's own, 50 ms for Timer1 and 30 ms for Timer2): median, 99th
# percentile and the latest, with the earlier build's beside it when one is
# given. Goal: no tick more than 10 ms late.
#   bench/tick_lateness.sh [build dir] [earlier build dir]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
earlier=${2:+$(cd "$2" && pwd)}
seconds=${SECONDS_TO_RUN:-20}
. "$root/tests/e2e/lib.sh"
trap 'stop_xvfb; rm -rf "${E2E_HOME:-/nonexistent}"' EXIT
for dir in "$build" ${earlier:+"$earlier"}; do
    [ -x "$dir/bench/show_window_bench" ] || { echo "build first: $dir/bench/show_window_bench" >&2; exit 2; }
done

SCREEN_SIZE=1920x1080
start_xvfb "$SCREEN_SIZE"
private_home
convert -size 800x600 gradient:navy-gold -type TrueColor "BMP3:$HOME/a.bmp"
convert -size 800x600 plasma:fractal -seed 3 -type TrueColor "BMP3:$HOME/b.bmp"
convert -size 6000x4000 gradient:orange-purple -type TrueColor "BMP3:$HOME/large.bmp"
write_settings "[Screen Option]" "opBackColor=6299648" "opBackColor2=1" "opSpeed=100" "opRandom=0" \
    "opRmusic=0" "[Bmp Data]" "$HOME/a.bmp" "$HOME/b.bmp" "$HOME/large.bmp" "[Midi Wave Data]"
export SDL_AUDIODRIVER=dummy

# lateness LABEL BENCH: shows for $seconds s and prints the ticks' lateness.
lateness() {
    local label=$1 bench=$2 log="$E2E_HOME/ticks.err"
    "$bench" ticks 2>"$log" &
    local pid=$!
    wait_window $pid >/dev/null || { echo "no window for $bench" >&2; exit 1; }
    timeout "$seconds" tail --pid="$pid" -f /dev/null || true
    # A key ends the show, which writes out the buffered tick log.
    xdotool key shift
    wait $pid || true
    for timer in 1 2; do
        local nominal=50
        [ $timer = 1 ] || nominal=30
        grep "^tick $timer " "$log" | awk '{print $3}' \
            | awk -v n=$nominal 'NR > 1 {late = ($1 - prev) / 1000 - n; print (late > 0 ? late : 0)} {prev = $1}' \
            | sort -n | awk -v t=$timer -v l="$label" 'function q(p) { i = int(p * (NR - 1)) + 1; return a[i] }
                {a[NR] = $1} END { printf "%-14s Timer%d: %d ticks, late by median %.2f ms, 99th percentile %.2f ms, latest %.2f ms\n",
                l, t, NR, q(0.5), q(0.99), a[NR] }'
    done
}

lateness "this build" "$build/bench/show_window_bench"
[ -z "$earlier" ] || lateness "earlier build" "$earlier/bench/show_window_bench"
