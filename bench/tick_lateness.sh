#!/bin/bash
# How late the show's ticks come while 6000 x 4000 pictures load. The show
# window (show_window_bench, with its tick hook on the monotonic clock) at
# 1920 x 1080 under Xvfb, in list order at speed 100, with two 100 x 100
# pictures, two 6000 x 4000 ones (distinct names) and another small one:
# about 9 s in, the second lane's first new pass takes the first large
# picture, and about 15 s in the first lane's takes the second. ROUNDS (5)
# rounds of SECONDS (20) s each; with an earlier build given, the two builds
# run in alternate rounds, so that both meet the same load of the machine.
# The lateness of a tick is its interval beyond its timer's own (50 ms for
# Timer1, 30 ms for Timer2), and its net lateness that less the time the
# show's thread waited for a processor meanwhile (what a busy machine adds;
# see bench/ticks.sh). Printed for every round, then over all rounds: over
# every tick, and over the ticks within 2 s after a lane took a large
# picture. Goal: no tick more than 10 ms late.
#   bench/tick_lateness.sh [build dir] [earlier build dir]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
earlier=${2:+$(cd "$2" && pwd)}
seconds=${SECONDS_TO_RUN:-20}
rounds=${ROUNDS:-5}
. "$root/tests/e2e/lib.sh"
. "$root/bench/ticks.sh"
trap 'stop_xvfb; rm -rf "${E2E_HOME:-/nonexistent}"' EXIT
for dir in "$build" ${earlier:+"$earlier"}; do
    [ -x "$dir/bench/show_window_bench" ] || { echo "build first: $dir/bench/show_window_bench" >&2; exit 2; }
done

SCREEN_SIZE=1920x1080
start_xvfb "$SCREEN_SIZE"
private_home
convert -size 100x100 gradient:navy-gold -type TrueColor "BMP3:$HOME/a.bmp"
convert -size 100x100 plasma:fractal -seed 3 -type TrueColor "BMP3:$HOME/b.bmp"
convert -size 100x100 plasma:fractal -seed 4 -type TrueColor "BMP3:$HOME/c.bmp"
convert -size 6000x4000 gradient:orange-purple -type TrueColor "BMP3:$HOME/large1.bmp"
ln "$HOME/large1.bmp" "$HOME/large2.bmp"
write_settings "[Screen Option]" "opBackColor=6299648" "opBackColor2=1" "opSpeed=100" "opRandom=0" \
    "opRmusic=0" "[Bmp Data]" "$HOME/a.bmp" "$HOME/b.bmp" "$HOME/large1.bmp" "$HOME/large2.bmp" \
    "$HOME/c.bmp" "[Midi Wave Data]"
export SDL_AUDIODRIVER=dummy

# show BENCH LOG: shows for $seconds s and writes the tick log to LOG.
show() {
    local bench=$1 log=$2
    "$bench" ticks 2>"$log" &
    local pid=$!
    wait_window $pid >/dev/null || { echo "no window for $bench" >&2; exit 1; }
    timeout "$seconds" tail --pid="$pid" -f /dev/null || true
    # A key ends the show, which writes out the buffered tick log.
    xdotool key shift
    wait $pid || true
}

labels=("this build")
dirs=("$build")
[ -z "$earlier" ] || { labels+=("earlier build"); dirs+=("$earlier"); }
for round in $(seq 1 "$rounds"); do
    for i in "${!dirs[@]}"; do
        log="$E2E_HOME/ticks.$i.$round"
        show "${dirs[$i]}/bench/show_window_bench" "$log"
        printf 'round %d, %-14s %d large loads; near a large load: %s; net: %s\n' "$round" "${labels[$i]}" \
            "$(large_loads "$log")" "$(tick_lateness "$log" | lateness_summary near)" \
            "$(tick_lateness "$log" | lateness_summary near net)"
    done
done
echo
for i in "${!dirs[@]}"; do
    logs=("$E2E_HOME"/ticks."$i".*)
    echo "${labels[$i]}, $rounds rounds, $(large_loads "${logs[@]}") large loads:"
    tick_lateness "${logs[@]}" >"$E2E_HOME/lateness.$i"
    echo "  all ticks:                       $(lateness_summary all <"$E2E_HOME/lateness.$i")"
    echo "  all ticks, net:                  $(lateness_summary all net <"$E2E_HOME/lateness.$i")"
    echo "  within 2 s of a large load:      $(lateness_summary near <"$E2E_HOME/lateness.$i")"
    echo "  within 2 s of a large load, net: $(lateness_summary near net <"$E2E_HOME/lateness.$i")"
done
