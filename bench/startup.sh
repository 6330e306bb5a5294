#!/bin/bash
# Start-up of the show: from the exec of "TSUKIMI3.SCR /s" to the complete
# first frame on the screen, on a 1920 x 1080 Xvfb with two 1920 x 1080
# 24-bit bitmaps registered and the gradient on; median of RUNS runs (10),
# and the program's resident memory while it shows.
#   bench/startup.sh [build dir]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${RUNS:-10}
program="$build/TSUKIMI3.SCR"
xprobe="$build/tests/e2e/xprobe"
[ -x "$program" ] && [ -x "$xprobe" ] || { echo "build first: $program, $xprobe" >&2; exit 2; }
. "$root/tests/e2e/lib.sh"
trap 'stop_xvfb; rm -rf "${E2E_HOME:-/nonexistent}"' EXIT

start_xvfb 1920x1080
private_home
convert -size 1920x1080 gradient:orange-purple -type TrueColor "BMP3:$HOME/a.bmp"
convert -size 1920x1080 plasma:fractal -seed 7 -type TrueColor "BMP3:$HOME/b.bmp"
write_settings "[Screen Option]" "opBackColor=16777215" "opBackColor2=1" "opSpeed=50" "opRandom=0" \
    "opRmusic=0" "[Bmp Data]" "$HOME/a.bmp" "$HOME/b.bmp" "[Midi Wave Data]"
export SDL_AUDIODRIVER=dummy

# The frame is complete when the gradient shows on the screen: white at the
# top, band 45 (255 - 90) at pixel row 300. The window reaches the screen
# only once, whole, from its retained image.
times=()
rss=""
for i in $(seq 1 "$runs"); do
    out=$("$xprobe" frame 5000 960 2 255 255 255 960 300 165 165 165 -- "$program" /s) || { echo "run $i: $out" >&2; exit 1; }
    t=$(echo "$out" | sed -n 1p)
    pid=$(echo "$out" | sed -n 2p)
    times+=("$t")
    if [ "$i" -eq 1 ]; then
        sleep 1
        rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
        hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
    fi
    kill -TERM "$pid"
    for _ in $(seq 1 100); do
        flock -n "$XDG_RUNTIME_DIR/tsukimi3.lock" true && break
        sleep 0.02
    done
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
median=$(echo "$sorted" | awk '{a[NR]=$1} END {if (NR%2) print a[(NR+1)/2]; else printf "%.4f\n", (a[NR/2]+a[NR/2+1])/2}')
echo "start-up to complete first frame, $runs runs (s): $(echo $sorted | tr '\n' ' ')"
echo "median: $median s"
echo "resident memory while showing: ${rss} kB (peak ${hwm} kB)"
