#!/bin/bash
# How soon a screen that appears during the show is covered, and how soon
# the cover of one that goes is gone: on Xvfb (a RandR monitor set and
# deleted), and under a headless sway (an output created) with the show as
# a native Wayland client and through Xwayland, in alternate runs. On Xvfb
# xprobe times from the exec of xrandr to the first frame with the new
# monitor's middle and corners in the background colour; under sway the
# new output's middle is read with grim from swaymsg's exec on, so its
# figures are no finer than one grim call (about 20-50 ms). The removal on
# Xvfb is timed from xrandr's exec until the server has no window of the
# show at the monitor's geometry (polled with xdotool). This sway cannot
# turn a headless output off, so removal is timed on Xvfb only. Prints the
# medians (min-max) over RUNS (5) runs, in ms.
# Needs root: sway runs as a user of its own, as in the end-to-end tests.
#   bench/cover_latency.sh [build dir]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${RUNS:-5}
WLINPUT="$build/tests/e2e/wlinput"
XPROBE="$build/tests/e2e/xprobe"
for exe in "$build/TSUKIMI3.SCR" "$WLINPUT" "$XPROBE"; do
    [ -x "$exe" ] || { echo "build first: $exe" >&2; exit 2; }
done
. "$root/tests/e2e/lib.sh"
. "$root/tests/e2e/wayland_lib.sh"
have_sway && command -v Xvfb xdotool xrandr >/dev/null || { echo "needs sway, grim, Xvfb, xdotool, xrandr" >&2; exit 2; }
[ "$(id -u)" = 0 ] || { echo "needs root, to run sway as a user of its own" >&2; exit 2; }
trap 'set +e; [ -n "${show:-}" ] && kill "$show" 2>/dev/null; [ -n "${xshow:-}" ] && kill "$xshow" 2>/dev/null
    stop_xvfb; stop_sway' EXIT

GREEN="0 255 0"
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Under sway: every run creates one output for each platform; they stay
# (this sway cannot remove them), side by side right of the first two.
FIRST_X=$((OUT1_W + OUT2_W))
created=0
config=()
for k in $(seq 3 $((2 + 2 * runs))); do
    config+=("output HEADLESS-$k mode 800x600 pos $((FIRST_X + 800 * (k - 3))) 0 bg #204060 solid_color")
done
start_sway "${config[@]}"
program=$(user_readable "$build/TSUKIMI3.SCR")
XPROBE_USER=$(user_readable "$XPROBE")
write_settings "[Screen Option]" "opBackColor=65280" "opBackColor2=0" "opSpeed=0" "opRmusic=0" \
    "[Bmp Data]" "[Midi Wave Data]"
chown -R "$E2E_UID:$E2E_GID" "$W_HOME"
shows=0
results="$W_DIR/results"
: >"$results"

# On Xvfb: two monitors as in the end-to-end test, room for a third.
start_xvfb 2240x600
SCREEN_SIZE=800x600
xrandr --setmonitor LEFT 800/211x600/158+0+0 screen >/dev/null
xrandr --setmonitor RIGHT 640/169x480/127+800+0 none >/dev/null

no_window_at() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$xshow" 2>/dev/null); do
        case "$(xdotool getwindowgeometry "$w" 2>/dev/null | tr '\n' ' ')" in
        *"Position: 1440,0 "*"Geometry: 800x600 "*) return 1 ;;
        esac
    done
}

run_x11() {
    local t0 added
    "$build/TSUKIMI3.SCR" /s 2>/dev/null &
    xshow=$!
    wait_window "$xshow" >/dev/null || { echo "no show on Xvfb" >&2; exit 1; }
    wait_until 5 root_pixel_is 1000 200 "$GREEN" || { echo "no cover on Xvfb" >&2; exit 1; }
    added=$("$XPROBE" frame 5000 1840 300 0 255 0 1440 0 0 255 0 2239 599 0 255 0 -- \
        "$(command -v xrandr)" --setmonitor THIRD 800/211x600/158+1440+0 none | head -1)
    case "$added" in [0-9]*) ;; *) echo "no cover on Xvfb: $added" >&2; exit 1 ;; esac
    echo "x11-added $(awk -v s="$added" 'BEGIN {printf "%.0f", s * 1000}')" >>"$results"
    t0=$(now_ms)
    xrandr --delmonitor THIRD >/dev/null
    wait_until 5 no_window_at || { echo "a cover stayed on Xvfb" >&2; exit 1; }
    echo "x11-removed $(($(now_ms) - t0))" >>"$results"
    xdotool key shift
    wait_exit "$xshow" 5 || { echo "the show on Xvfb did not end on a key" >&2; exit 1; }
    xshow=
}

# run_sway PLATFORM: the show on sway (wayland or xcb); one output created.
run_sway() {
    local t0 x
    platform=$1
    W_X11=
    [ "$platform" = xcb ] && use_xwayland
    start_show
    x=$((FIRST_X + 800 * created + 400))
    t0=$(now_ms)
    as_user swaymsg -q create_output
    created=$((created + 1))
    wait_until 5 eval '[ "$(as_user grim -g "$x,300 1x1" -t ppm - 2>/dev/null | tail -c 3 | od -An -tu1 | xargs)" = "$GREEN" ]' ||
        { echo "no cover on sway ($platform)" >&2; exit 1; }
    echo "sway-$platform-added $(($(now_ms) - t0))" >>"$results"
    input_do size $((FIRST_X + 800 * created)) $LAYOUT_H
    key Shift_L
    wait_exit "$show" 5 || { echo "the show on sway ($platform) did not end on a key" >&2; exit 1; }
    show=
}

for run in $(seq 1 "$runs"); do
    echo "run $run of $runs" >&2
    run_x11
    XPROBE=$XPROBE_USER run_sway wayland
    XPROBE=$XPROBE_USER run_sway xcb
done

median() {
    awk -v l="$1" '$1 == l {print $2}' "$results" | sort -n |
        awk '{a[NR] = $1} END { if (!NR) exit; m = a[int((NR + 1) / 2)]
            if (a[1] == a[NR]) print m; else printf "%s (%s-%s)\n", m, a[1], a[NR] }'
}

echo
echo "$(date -u '+%Y-%m-%d %H:%M') UTC, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); $runs runs;" \
    "median (min-max) in ms"
echo
echo "| display | screen added: covered after | screen gone: cover gone after |"
echo "|---|---|---|"
echo "| Xvfb, RandR monitor (X11) | $(median x11-added) | $(median x11-removed) |"
echo "| sway, Qt's Wayland toplevels | $(median sway-wayland-added) | not measured |"
echo "| sway, through Xwayland | $(median sway-xcb-added) | not measured |"
