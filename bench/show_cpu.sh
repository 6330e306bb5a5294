#!/bin/bash
# The running show at 1920 x 1080 with two 800 x 600 pictures: CPU time of
# the program and of the X server per second of showing, over SECONDS (30)
# seconds under Xvfb; the same with a full repaint at every change; and the
# intervals of both timers (median, 99th percentile).
#   bench/show_cpu.sh [build dir]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${SECONDS_TO_RUN:-30}
. "$root/tests/e2e/lib.sh"
trap 'stop_xvfb; rm -rf "${E2E_HOME:-/nonexistent}"' EXIT
for exe in TSUKIMI3.SCR bench/show_window_bench; do
    [ -x "$build/$exe" ] || { echo "build first: $build/$exe" >&2; exit 2; }
done

SCREEN_SIZE=1920x1080
start_xvfb "$SCREEN_SIZE"
private_home
convert -size 800x600 gradient:navy-gold -type TrueColor "BMP3:$HOME/a.bmp"
convert -size 800x600 plasma:fractal -seed 3 -type TrueColor "BMP3:$HOME/b.bmp"
write_settings "[Screen Option]" "opBackColor=6299648" "opBackColor2=1" "opSpeed=50" "opRandom=0" \
    "opRmusic=0" "[Bmp Data]" "$HOME/a.bmp" "$HOME/b.bmp" "[Midi Wave Data]"
export SDL_AUDIODRIVER=dummy
hz=$(getconf CLK_TCK)

cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# run LABEL PROGRAM ARGUMENT: shows for $seconds s and prints the CPU shares.
run() {
    local label=$1
    shift
    "$@" 2>"$E2E_HOME/$label.err" &
    local pid=$!
    wait_window $pid >/dev/null || { echo "no window for $*" >&2; exit 1; }
    sleep 1
    local p0 x0 t0 p1 x1 t1
    p0=$(cpu $pid); x0=$(cpu "$XVFB_PID"); t0=$(date +%s.%N)
    sleep "$seconds"
    p1=$(cpu $pid); x1=$(cpu "$XVFB_PID"); t1=$(date +%s.%N)
    xdotool key shift
    wait $pid || true
    awk -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v t0="$t0" -v t1="$t1" -v hz="$hz" -v l="$label" 'BEGIN {
        s = t1 - t0; printf "%-22s program %5.2f %% of a core, X server %5.2f %%\n", l, 100 * p / hz / s, 100 * x / hz / s }'
}

run "partial repaint" "$build/TSUKIMI3.SCR" /s
run "full repaint" "$build/bench/show_window_bench" full-repaint
run "partial, ticks logged" "$build/bench/show_window_bench" ticks

for timer in 1 2; do
    grep "^tick $timer " "$E2E_HOME/partial, ticks logged.err" | awk '{print $3}' \
        | awk 'NR > 1 {print ($1 - prev) / 1000} {prev = $1}' | sort -n \
        | awk -v t=$timer 'function q(p) { i = int(p * (NR - 1)) + 1; return a[i] }
            {a[NR] = $1} END { printf "Timer%d: %d intervals, median %.2f ms, 99th percentile %.2f ms, max %.2f ms\n",
            t, NR, q(0.5), q(0.99), a[NR] }'
done
