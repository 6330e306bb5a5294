#!/bin/bash
# The same show under a headless sway (one 1920 x 1080 output, pixman
# renderer) and on Xvfb 1920 x 1080 x 24, in alternate runs: the gradient
# and four 800 x 600 pictures, no music. After WARMUP (5) seconds, over
# SECONDS_TO_RUN (15) seconds: CPU of the show and of the compositor or X
# server (utime + stime from /proc, in % of one core) and the show's
# resident memory (median of one sample a second). On Wayland every path
# of the show's that TSUKIMI3_WAYLAND_SHELL asks for (layer, toplevel, qt),
# each row named by the path the show says it took: its own layer-shell
# surfaces, its own full-screen toplevels, or Qt's full-screen toplevels
# (an earlier build's "toplevel"); a path a build does not have, or took
# already in the round, is not measured again. Prints the medians over RUNS (3) runs side by
# side, then the show's CPU on Wayland over X11 and its memory beside
# X11's, against the goals (at most 1.5 x the CPU, at most 16 MiB more).
# With an earlier build, its shows run in the same rounds, each after this
# build's, and its rows are marked "earlier".
# Needs root: sway runs as a user of its own, as in the end-to-end tests.
#   bench/wayland_show.sh [build dir] [earlier build dir]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
earlier=${2:+$(cd "$2" && pwd)}
runs=${RUNS:-3}
warmup=${WARMUP:-5}
seconds=${SECONDS_TO_RUN:-15}
WLINPUT="$build/tests/e2e/wlinput"
for exe in "$build/TSUKIMI3.SCR" "$WLINPUT"; do
    [ -x "$exe" ] || { echo "build first: $exe" >&2; exit 2; }
done
[ -z "$earlier" ] || [ -x "$earlier/TSUKIMI3.SCR" ] || { echo "no program in $earlier" >&2; exit 2; }
. "$root/tests/e2e/lib.sh"
. "$root/tests/e2e/wayland_lib.sh"
have_sway && command -v Xvfb xdotool >/dev/null || { echo "needs sway, grim, Xvfb, xdotool" >&2; exit 2; }
[ "$(id -u)" = 0 ] || { echo "needs root, to run sway as a user of its own" >&2; exit 2; }
trap 'set +e; [ -n "${show:-}" ] && kill "$show" 2>/dev/null; stop_xvfb; stop_sway' EXIT

W_OUTPUTS=1 OUT1_W=1920 OUT1_H=1080
start_sway
programs=$(user_readable "$build/TSUKIMI3.SCR")
if [ -n "$earlier" ]; then
    mkdir -p "$W_DIR/earlier"
    cp "$earlier/TSUKIMI3.SCR" "$W_DIR/earlier/" && cp -r "$earlier/lib" "$W_DIR/earlier/" 2>/dev/null
    chown -R "$E2E_UID:$E2E_GID" "$W_DIR/earlier"
    programs="$programs $W_DIR/earlier/TSUKIMI3.SCR"
fi
start_xvfb 1920x1080
SCREEN_SIZE=1920x1080
# Both shows run as the session's user with the same settings file.
for i in 1 2 3 4; do
    convert -size 800x600 plasma:fractal -seed $i -type TrueColor "BMP3:$W_HOME/pic$i.bmp"
done
write_settings "[Screen Option]" "opBackColor=6299648" "opBackColor2=1" "opSpeed=50" "opRandom=0" \
    "opRmusic=0" "[Bmp Data]" "$W_HOME/pic1.bmp" "$W_HOME/pic2.bmp" "$W_HOME/pic3.bmp" "$W_HOME/pic4.bmp" \
    "[Midi Wave Data]"
chown -R "$E2E_UID:$E2E_GID" "$W_HOME"
hz=$(getconf CLK_TCK)
results="$W_DIR/results"
: >"$results"

cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
covered() { [ "$(output_pixel $OUT1 10 10)" != "$WALLPAPER" ]; }

# measure LABEL SERVER_PID: the show $show has been up for a moment; after
# the warm-up, one line "LABEL show% server% rss_mib" into the results.
measure() {
    local label=$1 server=$2 p0 s0 t0 p1 s1 t1 rss
    sleep "$warmup"
    p0=$(cpu "$show") s0=$(cpu "$server") t0=$(date +%s.%N)
    rss=
    for _ in $(seq 1 "$seconds"); do
        sleep 1
        rss="$rss $(rss_kib "$show")"
    done
    p1=$(cpu "$show") s1=$(cpu "$server") t1=$(date +%s.%N)
    rss=$(echo $rss | tr ' ' '\n' | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}')
    awk -v l="$label" -v p=$((p1 - p0)) -v s=$((s1 - s0)) -v t0="$t0" -v t1="$t1" -v hz="$hz" -v r="$rss" \
        'BEGIN { t = t1 - t0; printf "%s %.2f %.2f %.1f\n", l, 100 * p / hz / t, 100 * s / hz / t, r / 1024 }' |
        tee -a "$results" >&2
}

# end_show: a key ends the show; one that does not end is a failed run.
end_show() {
    wait_exit "$show" 5 || { kill "$show" 2>/dev/null; echo "the show did not end on a key" >&2; exit 1; }
    show=
}

# The runs below take the program and the rows' prefix from these.
program= prefix=

run_x11() {
    spawn_as_user show "$W_DIR/x11.log" env -u WAYLAND_DISPLAY DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb \
        SDL_AUDIODRIVER=dummy "$program" /s
    wait_window "$show" >/dev/null || { cat "$W_DIR/x11.log" >&2; echo "no show on Xvfb" >&2; exit 1; }
    measure "${prefix}x11" "$XVFB_PID"
    xdotool key shift
    end_show
}

# run_wayland PATH: the show on sway with TSUKIMI3_WAYLAND_SHELL=PATH,
# measured under the path it says it took (wayland-layer, wayland-own,
# wayland-qt), unless that path was measured already in this round.
run_wayland() {
    local log="$W_DIR/wayland-$1.log" said label
    : >"$log"
    spawn_as_user show "$log" env QT_QPA_PLATFORM=wayland SDL_AUDIODRIVER=dummy TSUKIMI3_WAYLAND_SHELL="$1" \
        QT_LOGGING_RULES="tsukimi3.show.surfaces.info=true" "$program" /s
    wait_until 10 covered || { cat "$log" >&2; echo "no show on sway ($1)" >&2; exit 1; }
    said=$(sed -n 's/.*show surfaces: //p' "$log")
    case "$said" in
    "layer shell") label=wayland-layer ;;
    "xdg toplevel") label=wayland-own ;;
    *) label=wayland-qt ;; # "qt toplevel"; an earlier build's "toplevel", or nothing
    esac
    case " $taken " in
    *" $label "*) echo "asked for the $1 path, the show took $label again: not measured" >&2 ;;
    *) measure "$prefix$label" "$SWAY_PID" && taken="$taken $label" ;;
    esac
    key Shift_L
    end_show
}

for run in $(seq 1 "$runs"); do
    echo "run $run of $runs" >&2
    prefix=
    for program in $programs; do
        run_x11
        taken=
        for path in qt toplevel layer; do
            run_wayland $path
        done
        prefix=earlier_
    done
done

# median LABEL COLUMN: "median (min-max)" of the column over the runs.
median() {
    awk -v l="$1" -v c="$2" '$1 == l {print $c}' "$results" | sort -g |
        awk '{a[NR] = $1} END { if (!NR) exit; m = a[int((NR + 1) / 2)]
            if (a[1] == a[NR]) print m; else printf "%s (%s-%s)\n", m, a[1], a[NR] }'
}
value() { median "$1" "$2" | cut -d' ' -f1; }

echo
echo "$(date -u '+%Y-%m-%d %H:%M') UTC, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg);" \
    "warm-up ${warmup} s, window ${seconds} s, $runs runs; median (min-max); CPU in % of one core"
echo
echo "| display | show CPU % | server CPU % | show RSS MiB |"
echo "|---|---|---|---|"
for prefix in "" earlier_; do
    for row in "x11:Xvfb (X11)" "wayland-qt:sway, Qt's toplevels" "wayland-own:sway, the show's own toplevels" \
        "wayland-layer:sway, layer shell"; do
        label=$prefix${row%%:*}
        grep -q "^$label " "$results" || continue
        echo "| ${row#*:}${prefix:+, earlier} | $(median "$label" 2) | $(median "$label" 3) | $(median "$label" 4) |"
    done
done
echo
for label in wayland-qt wayland-own wayland-layer earlier_wayland-qt earlier_wayland-own earlier_wayland-layer; do
    grep -q "^$label " "$results" || continue
    x11=${label%wayland-*}x11
    awk -v l="$label" -v wc="$(value "$label" 2)" -v xc="$(value "$x11" 2)" -v wr="$(value "$label" 4)" \
        -v xr="$(value "$x11" 4)" 'BEGIN {
        if (xc > 0) {
            ratio = wc / xc
            cpu = sprintf("show CPU %.2f x X11 (goal <= 1.5: %s)", ratio, ratio <= 1.5 ? "met" : "missed")
        } else
            cpu = "show CPU on X11 below one tick of the window: no ratio"
        printf "%s: %s, RSS %+.1f MiB (goal <= +16: %s)\n", l, cpu, wr - xr, wr - xr <= 16 ? "met" : "missed" }'
done
