#!/bin/bash
# The show on GNOME's compositor beside X11, in one run: mutter, headless
# with one 1920 x 1080 virtual monitor, on a session bus of its own, run by
# a user of its own as in the end-to-end tests, and Xvfb 1920 x 1080 x 24.
# Mutter offers no layer shell: the show takes its own full-screen
# toplevels, or Qt's where TSUKIMI3_WAYLAND_SHELL=qt asks (an earlier build
# takes Qt's). The gradient and four 800 x 600 pictures, no music. After
# WARMUP (5) seconds, over SECONDS_TO_RUN (10) seconds: CPU of the show and
# of mutter or Xvfb (utime + stime from /proc, in % of one core), the
# show's resident memory at the end, and whether it mapped a GL driver.
# With an earlier build, its shows run in the same rounds, after this
# build's. Prints the medians (min-max) over RUNS (3) runs, and the show's
# CPU and memory on mutter against X11's of the same build.
# Needs root, mutter and Xvfb.
#   bench/mutter_show.sh [build dir] [earlier build dir]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
earlier=${2:+$(cd "$2" && pwd)}
runs=${RUNS:-3}
warmup=${WARMUP:-5}
seconds=${SECONDS_TO_RUN:-10}
. "$root/tests/e2e/lib.sh"
. "$root/tests/e2e/wayland_lib.sh"
. "$root/tests/idle/idle_lib.sh"
command -v mutter dbus-daemon convert Xvfb >/dev/null || { echo "needs mutter, dbus-daemon, convert, Xvfb" >&2; exit 2; }
[ "$(id -u)" = 0 ] || { echo "needs root, to run mutter as a user of its own" >&2; exit 2; }
for b in "$build" $earlier; do
    [ -x "$b/TSUKIMI3.SCR" ] || { echo "no program in $b" >&2; exit 2; }
done
show= mutter_pid=
cleanup() {
    set +e
    [ -n "$show" ] && kill "$show" 2>/dev/null
    [ -n "$mutter_pid" ] && { kill "$mutter_pid" 2>/dev/null; wait "$mutter_pid" 2>/dev/null; }
    stop_xvfb
    stop_bus
    [ -n "${W_DIR:-}" ] && rm -rf "$W_DIR"
}
trap cleanup EXIT

mutter_session_folders
for i in 1 2 3 4; do
    convert -size 800x600 plasma:fractal -seed $i -type TrueColor "BMP3:$W_HOME/pic$i.bmp"
done
write_settings "[Screen Option]" "opBackColor=6299648" "opBackColor2=1" "opSpeed=50" "opRandom=0" \
    "opRmusic=0" "[Bmp Data]" "$W_HOME/pic1.bmp" "$W_HOME/pic2.bmp" "$W_HOME/pic3.bmp" "$W_HOME/pic4.bmp" \
    "[Midi Wave Data]"
chown -R "$E2E_UID:$E2E_GID" "$W_HOME" "$W_RUN"
# Each build's program in a folder of its own that the user can read.
mkdir -p "$W_DIR/this" "$W_DIR/earlier"
cp -r "$build/TSUKIMI3.SCR" "$build/lib" "$W_DIR/this/"
[ -z "$earlier" ] || cp -r "$earlier/TSUKIMI3.SCR" "$earlier/lib" "$W_DIR/earlier/"
chown -R "$E2E_UID:$E2E_GID" "$W_DIR/this" "$W_DIR/earlier"

out=$(as_user dbus-daemon --session --fork --print-address=1 --print-pid=1) || { echo "no session bus" >&2; exit 1; }
bus=$(echo "$out" | sed -n 1p)
BUS_PID=$(echo "$out" | sed -n 2p)
spawn_as_user mutter_pid "$W_DIR/mutter.log" env DBUS_SESSION_BUS_ADDRESS="$bus" \
    mutter --headless --virtual-monitor 1920x1080 --wayland --no-x11
wait_until 20 test -S "$W_RUN/wayland-0" || { cat "$W_DIR/mutter.log" >&2; echo "mutter did not start" >&2; exit 1; }
start_xvfb 1920x1080

hz=$(getconf CLK_TCK)
results="$W_DIR/results"
: >"$results"
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# measure LABEL PROGRAM DISPLAY [SHELL]: the show on mutter (DISPLAY
# wayland, with TSUKIMI3_WAYLAND_SHELL=SHELL) or on Xvfb (x11); one line
# "LABEL show% server% rss_mib gl" into the results, the label followed by
# the path the show says it took on mutter (own or qt), gl being yes when
# the show mapped a GL driver.
measure() {
    local label=$1 program=$2 log="$W_DIR/show.log" server p0 m0 t0 p1 m1 t1 rss gl said
    : >"$log"
    if [ "$3" = x11 ]; then
        server=$XVFB_PID
        spawn_as_user show "$log" env -u WAYLAND_DISPLAY DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb \
            SDL_AUDIODRIVER=dummy "$program" /s
    else
        server=$mutter_pid
        spawn_as_user show "$log" env DBUS_SESSION_BUS_ADDRESS="$bus" QT_QPA_PLATFORM=wayland \
            SDL_AUDIODRIVER=dummy TSUKIMI3_WAYLAND_SHELL="${4:-}" QT_LOGGING_RULES=tsukimi3.show.surfaces.info=true \
            "$program" /s
    fi
    sleep "$warmup"
    kill -0 "$show" 2>/dev/null || { cat "$log" >&2; echo "the show ended early" >&2; exit 1; }
    if [ "$3" = wayland ]; then
        said=$(sed -n 's/.*show surfaces: //p' "$log")
        case "$said" in "xdg toplevel") label=$label-own ;; *) label=$label-qt ;; esac
    fi
    p0=$(cpu "$show") m0=$(cpu "$server") t0=$(date +%s.%N)
    sleep "$seconds"
    p1=$(cpu "$show") m1=$(cpu "$server") t1=$(date +%s.%N)
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$show/status")
    gl=no
    no_gl_mapped "$show" || gl=yes
    kill "$show"
    wait_exit "$show" 5 || true
    show=
    awk -v l="$label" -v p=$((p1 - p0)) -v m=$((m1 - m0)) -v t0="$t0" -v t1="$t1" -v hz="$hz" -v r="$rss" -v g=$gl \
        'BEGIN { t = t1 - t0; printf "%s %.2f %.2f %.1f %s\n", l, 100 * p / hz / t, 100 * m / hz / t, r / 1024, g }' |
        tee -a "$results" >&2
}

for run in $(seq 1 "$runs"); do
    echo "run $run of $runs" >&2
    measure this-mutter "$W_DIR/this/TSUKIMI3.SCR" wayland
    measure this-mutter "$W_DIR/this/TSUKIMI3.SCR" wayland qt
    measure this-x11 "$W_DIR/this/TSUKIMI3.SCR" x11
    [ -z "$earlier" ] || {
        measure earlier-mutter "$W_DIR/earlier/TSUKIMI3.SCR" wayland
        measure earlier-x11 "$W_DIR/earlier/TSUKIMI3.SCR" x11
    }
done

median() {
    awk -v l="$1" -v c="$2" '$1 == l {print $c}' "$results" | sort -g |
        awk '{a[NR] = $1} END { if (!NR) exit; m = a[int((NR + 1) / 2)]
            if (a[1] == a[NR]) print m; else printf "%s (%s-%s)\n", m, a[1], a[NR] }'
}
echo
echo "$(date -u '+%Y-%m-%d %H:%M') UTC, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg);" \
    "warm-up ${warmup} s, window ${seconds} s, $runs runs; median (min-max); CPU in % of one core"
echo
echo "| build, display, path | show CPU % | server CPU % | show RSS MiB | GL driver mapped |"
echo "|---|---|---|---|---|"
for label in this-mutter-own this-mutter-qt this-x11 earlier-mutter-own earlier-mutter-qt earlier-x11; do
    grep -q "^$label " "$results" || continue
    echo "| $label | $(median $label 2) | $(median $label 3) | $(median $label 4) |" \
        "$(awk -v l=$label '$1 == l {print $5}' "$results" | sort -u | paste -sd/) |"
done
echo
value() { median "$1" "$2" | cut -d' ' -f1; }
for label in this-mutter-own this-mutter-qt earlier-mutter-own earlier-mutter-qt; do
    grep -q "^$label " "$results" || continue
    x11=${label%-mutter-*}-x11
    awk -v l="$label" -v wc="$(value "$label" 2)" -v xc="$(value "$x11" 2)" -v wr="$(value "$label" 4)" \
        -v xr="$(value "$x11" 4)" 'BEGIN {
        if (xc > 0) {
            ratio = wc / xc
            cpu = sprintf("show CPU %.2f x X11 (goal <= 1.5: %s)", ratio, ratio <= 1.5 ? "met" : "missed")
        } else
            cpu = "show CPU on X11 below one tick of the window: no ratio"
        printf "%s: %s, RSS %+.1f MiB (goal <= +16: %s)\n", l, cpu, wr - xr, wr - xr <= 16 ? "met" : "missed" }'
done
