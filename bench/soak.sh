#!/bin/bash
# The show over a long run with a large collection and music: every INTERVAL
# seconds (60) the program's resident memory, open files and threads, for
# MINUTES minutes (30), on a 1920 x 1080 Xvfb; at the end the growth of the
# resident memory since the first minute. The collection is PICTURES (1500)
# bitmaps in random order: 30 distinct pictures of 320 x 240 to 1024 x 768,
# each under many names (hard links: every name is decoded and cached on its
# own, as a distinct file would be); the music is the demo's pieces (a WAVE
# and a MIDI file) in random order on SDL's dummy output. LARGE (100) of the
# names are a 6000 x 4000 picture instead, which random order takes now and
# then with no decode ahead. The show runs as show_window_bench, the show
# window with its tick hook, and at the end the ticks' lateness is told as
# bench/tick_lateness.sh tells it (goal: no tick more than 10 ms late).
#   COLLECTION  a folder: its files, found below it, are the collection instead
#   SPEED       the show's speed, 0..100 (50)
#   MUSIC       0 for no music
#   LARGE       how many names are the 6000 x 4000 picture (not with COLLECTION)
#   bench/soak.sh [build dir]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
minutes=${MINUTES:-30}
interval=${INTERVAL:-60}
count=${PICTURES:-1500}
speed=${SPEED:-50}
large=${LARGE:-100}
program="$build/bench/show_window_bench"
music="$build/demo/music"
[ -x "$program" ] && [ -d "$music" ] || { echo "build first: $program, $music" >&2; exit 2; }
. "$root/tests/e2e/lib.sh"
. "$root/bench/ticks.sh"
trap 'stop_xvfb; rm -rf "${E2E_HOME:-/nonexistent}"' EXIT

SCREEN_SIZE=1920x1080
start_xvfb "$SCREEN_SIZE"
private_home
pictures=()
if [ -n "${COLLECTION:-}" ]; then
    mapfile -t pictures < <(find "$COLLECTION" -type f | sort)
else
    mkdir -p "$HOME/pictures"
    sizes=(320x240 640x480 800x600 1024x768 1000x700 512x384)
    for i in $(seq 0 29); do
        convert -size "${sizes[$((i % 6))]}" plasma:fractal -seed "$i" -type TrueColor "BMP3:$HOME/pictures/base$i.bmp"
    done
    [ "$large" -eq 0 ] || convert -size 6000x4000 gradient:orange-purple -type TrueColor "BMP3:$HOME/pictures/large.bmp"
    for i in $(seq 0 $((count - 1))); do
        if [ "$i" -lt "$large" ]; then
            ln "$HOME/pictures/large.bmp" "$HOME/pictures/large$i.bmp"
            pictures+=("$HOME/pictures/large$i.bmp")
        else
            ln "$HOME/pictures/base$((i % 30)).bmp" "$HOME/pictures/p$i.bmp"
            pictures+=("$HOME/pictures/p$i.bmp")
        fi
    done
fi
songs=("$music"/*)
[ "${MUSIC:-1}" != 0 ] || songs=()
write_settings "[Screen Option]" "opBackColor=8388608" "opBackColor2=1" "opSpeed=$speed" "opRandom=1" \
    "opRmusic=$([ ${#songs[@]} -gt 0 ] && echo 2 || echo 0)" "[Bmp Data]" "${pictures[@]}" "[Midi Wave Data]" "${songs[@]}"
export SDL_AUDIODRIVER=dummy
# The show's own line on what ended it, should anything end it early.
export QT_LOGGING_RULES="tsukimi3.show.end.info=true"

"$program" ticks 2>"$E2E_HOME/show.err" &
pid=$!
wait_window $pid >/dev/null || { echo "no window" >&2; exit 1; }
start=$(date +%s)
printf '%8s %10s %10s %6s %8s\n' "minute" "RSS kB" "peak kB" "files" "threads"
first=""
for step in $(seq 0 $((minutes * 60 / interval))); do
    [ "$step" -eq 0 ] || sleep $((start + step * interval - $(date +%s)))
    if ! kill -0 $pid 2>/dev/null; then
        wait $pid
        echo "the show ended early, status $?" >&2
        cat "$E2E_HOME/show.err" >&2
        exit 1
    fi
    rss=$(awk '/VmRSS/ {print $2}' /proc/$pid/status)
    hwm=$(awk '/VmHWM/ {print $2}' /proc/$pid/status)
    threads=$(awk '/Threads/ {print $2}' /proc/$pid/status)
    files=$(ls /proc/$pid/fd | wc -l)
    printf '%8s %10s %10s %6s %8s\n' "$(awk -v s="$step" -v i="$interval" 'BEGIN {printf "%.1f", s * i / 60}')" \
        "$rss" "$hwm" "$files" "$threads"
    [ "$step" -ne $((60 / interval)) ] || first=$rss
done
# A key ends the show, which writes out the buffered tick log.
xdotool key shift
wait $pid || true
[ -z "$first" ] || echo "growth of the resident memory after the first minute: $((rss - first)) kB"
echo "$(large_loads "$E2E_HOME/show.err") large loads"
tick_lateness "$E2E_HOME/show.err" >"$E2E_HOME/lateness"
echo "all ticks:                       $(lateness_summary all <"$E2E_HOME/lateness")"
echo "all ticks, net:                  $(lateness_summary all net <"$E2E_HOME/lateness")"
echo "within 2 s of a large load:      $(lateness_summary near <"$E2E_HOME/lateness")"
echo "within 2 s of a large load, net: $(lateness_summary near net <"$E2E_HOME/lateness")"
