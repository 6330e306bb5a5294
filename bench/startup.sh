#!/bin/bash
# Start-up of the show: from the exec of "TSUKIMI3.SCR /s" to the complete
# first frame on the screen, on a 1920 x 1080 Xvfb with two 1920 x 1080
# 24-bit bitmaps registered and the gradient on, with the music off and on
# (the demo's MIDI piece) in alternate runs, and an earlier build in the same
# rounds when one is given; median of RUNS rounds (10), and the program's
# resident memory while it shows. Then, where the measuring tool of the
# workplace is there (MEASURE_SHOW, default ../shared/tools/measure-show),
# the first paint side by side with xscreensaver's slidescreen in alternate
# runs of that tool. The first frame is the program's backdrop where it has
# one; "windows up" is when the show's own windows took over from it (their
# first frame is the same, with the first icon at the left edge). Run as
# root with sway, grim and mutter there (WAYLAND=0 leaves it out), the
# Wayland start follows, beside the X11 start of the same build in
# alternate rounds: under a headless sway and a headless mutter, from the
# fork to the first frame that the compositor says it drew with the show's
# stage (RUNS rounds; PIXEL_RUNS (5) more under sway, each held against
# grim's reads of the output); the earlier build, when given, in the same
# Wayland rounds ("earliersway", "earliermutter").
#   bench/startup.sh [build dir] [earlier build dir]
# An earlier build dir needs only its TSUKIMI3.SCR (and its lib/ folder).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
earlier=${2:+$(cd "$2" && pwd)}
runs=${RUNS:-10}
xprobe="$build/tests/e2e/xprobe"
music="$build/demo/music/KOJO.MID"
[ -x "$build/TSUKIMI3.SCR" ] && [ -x "$xprobe" ] && [ -f "$music" ] || {
    echo "build first: $build/TSUKIMI3.SCR, $xprobe, $music" >&2
    exit 2
}
[ -z "$earlier" ] || [ -x "$earlier/TSUKIMI3.SCR" ] || { echo "no program in $earlier" >&2; exit 2; }
. "$root/tests/e2e/lib.sh"
trap 'stop_xvfb; rm -rf "${E2E_HOME:-/nonexistent}"' EXIT

start_xvfb 1920x1080
private_home
convert -size 1920x1080 gradient:orange-purple -type TrueColor "BMP3:$HOME/a.bmp"
convert -size 1920x1080 plasma:fractal -seed 7 -type TrueColor "BMP3:$HOME/b.bmp"
export SDL_AUDIODRIVER=dummy

settings_with_music() {
    if [ "$1" = on ]; then
        write_settings "[Screen Option]" "opBackColor=16777215" "opBackColor2=1" "opSpeed=50" "opRandom=0" \
            "opRmusic=1" "[Bmp Data]" "$HOME/a.bmp" "$HOME/b.bmp" "[Midi Wave Data]" "$music"
    else
        write_settings "[Screen Option]" "opBackColor=16777215" "opBackColor2=1" "opSpeed=50" "opRandom=0" \
            "opRmusic=0" "[Bmp Data]" "$HOME/a.bmp" "$HOME/b.bmp" "[Midi Wave Data]"
    fi
}

# one_run PROGRAM: seconds to the complete first frame. The frame is complete
# when the gradient shows on the screen: white at the top, band 45
# (255 - 90) at pixel row 300. The window reaches the screen only once,
# whole, from its retained image. The program ends on SIGTERM, and the next
# run waits until its lock is free.
# With a second argument, the resident memory once the show has run a
# second, into the files memory.rss and memory.hwm.
one_run() {
    local out t pid
    out=$("$xprobe" frame 5000 960 2 255 255 255 960 300 165 165 165 -- "$1" /s) || { echo "run: $out" >&2; exit 1; }
    t=$(echo "$out" | sed -n 1p)
    pid=$(echo "$out" | sed -n 2p)
    if [ -n "${2:-}" ]; then
        timeout 1 tail --pid="$pid" -f /dev/null || true
        awk '/VmRSS/ {print $2}' "/proc/$pid/status" >"$HOME/memory.rss"
        awk '/VmHWM/ {print $2}' "/proc/$pid/status" >"$HOME/memory.hwm"
    fi
    kill -TERM "$pid"
    for _ in $(seq 1 250); do
        flock -n "$XDG_RUNTIME_DIR/tsukimi3.lock" true && break
        sleep 0.02
    done
    echo "$t"
}

# takeover PROGRAM: seconds from the start to the line in which the show
# says that its own windows took over from the backdrop ("none" for a build
# without a backdrop).
takeover() {
    QT_LOGGING_RULES="tsukimi3.show.backdrop.info=true" python3 - "$1" <<'PY'
import subprocess, sys, time
t0 = time.monotonic()
p = subprocess.Popen([sys.argv[1], "/s"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                     stderr=subprocess.PIPE, text=True)
seen = None
for line in p.stderr:
    if "took over from the backdrop" in line:
        seen = time.monotonic() - t0
        break
p.terminate()
p.wait()
print("%.4f" % seen if seen is not None else "none")
PY
}

median() {
    sort -n | awk '{a[NR]=$1} END {if (NR%2) print a[(NR+1)/2]; else printf "%.4f\n", (a[NR/2]+a[NR/2+1])/2}'
}

declare -A times
subjects=("this build, music off" "this build, music on")
[ -z "$earlier" ] || subjects+=("earlier build, music off" "earlier build, music on")
for i in $(seq 1 "$runs"); do
    for subject in "${subjects[@]}"; do
        case $subject in
            this*) program="$build/TSUKIMI3.SCR" ;;
            *) program="$earlier/TSUKIMI3.SCR" ;;
        esac
        settings_with_music "${subject##* }"
        memory=""
        [ "$i$subject" != "1this build, music off" ] || memory=yes
        times[$subject]+="$(one_run "$program" $memory) "
    done
done
echo "start-up to complete first frame, $runs alternate rounds (s), median and runs:"
for subject in "${subjects[@]}"; do
    printf '  %-26s %s   (%s)\n' "$subject" "$(echo ${times[$subject]} | tr ' ' '\n' | median)" \
        "$(echo ${times[$subject]} | tr ' ' '\n' | sort -n | tr '\n' ' ')"
done
# The show's own windows over the backdrop, music off and on in turn.
declare -A takeovers
for i in $(seq 1 "$runs"); do
    for music in off on; do
        settings_with_music $music
        takeovers[$music]+="$(takeover "$build/TSUKIMI3.SCR") "
    done
done
for music in off on; do
    printf '  %-26s %s   (%s)\n' "windows up, music $music" "$(echo ${takeovers[$music]} | tr ' ' '\n' | median)" \
        "$(echo ${takeovers[$music]} | tr ' ' '\n' | sort -n | tr '\n' ' ')"
done
echo "resident memory while showing (this build, music off): $(cat "$HOME/memory.rss") kB" \
    "(peak $(cat "$HOME/memory.hwm") kB)"

# The Wayland start beside the X11 start, in alternate rounds of the same
# build: the show under a headless sway (layer shell) and a headless mutter
# (the show's own toplevels), each with one 1920 x 1080 output, run by the
# end-to-end tests' user, music off. On Wayland the measure is the
# compositor's own: the time that it gives the first frame it drew with the
# stage's surface (wayland_first_frame.py), from the fork. Needs root, sway
# and mutter; else left out.
if [ "$(id -u)" = 0 ] && [ "${WAYLAND:-1}" = 1 ] && command -v sway grim mutter dbus-daemon >/dev/null; then
    . "$root/tests/e2e/wayland_lib.sh"
    x_env=(HOME="$HOME" XDG_CONFIG_HOME="$XDG_CONFIG_HOME" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR")
    WLINPUT="$build/tests/e2e/wlinput"
    W_OUTPUTS=1 OUT1_W=1920 OUT1_H=1080
    start_sway
    sway_wayland=$W_WAYLAND
    trap 'set +e; [ -n "${mutter_pid:-}" ] && kill "$mutter_pid" && wait "$mutter_pid"; stop_bus; stop_sway; stop_xvfb
        rm -rf "${E2E_HOME:-/nonexistent}"' EXIT
    . "$root/tests/idle/idle_lib.sh"
    out=$(as_user dbus-daemon --session --fork --print-address=1 --print-pid=1) || { echo "no session bus" >&2; exit 1; }
    mutter_bus=$(echo "$out" | sed -n 1p) BUS_PID=$(echo "$out" | sed -n 2p)
    spawn_as_user mutter_pid "$W_DIR/mutter.log" env DBUS_SESSION_BUS_ADDRESS="$mutter_bus" \
        mutter --headless --virtual-monitor 1920x1080 --wayland --no-x11 --wayland-display tsukimi3-mutter
    wait_until 20 test -S "$W_RUN/tsukimi3-mutter" || { cat "$W_DIR/mutter.log" >&2; echo "no mutter" >&2; exit 1; }
    wl_program=$(user_readable "$build/TSUKIMI3.SCR")
    wl_earlier=${earlier:+$(user_readable "$earlier/TSUKIMI3.SCR")}
    cp "$E2E_HOME/a.bmp" "$E2E_HOME/b.bmp" "$W_HOME/"
    write_settings "[Screen Option]" "opBackColor=16777215" "opBackColor2=1" "opSpeed=50" "opRandom=0" \
        "opRmusic=0" "[Bmp Data]" "$W_HOME/a.bmp" "$W_HOME/b.bmp" "[Midi Wave Data]"
    chown -R "$E2E_UID:$E2E_GID" "$W_HOME"
    # wayland_run DISPLAY [--pixels ...]: the line of wayland_first_frame.py
    # (WL_PROGRAM: another program than this build's).
    wayland_run() {
        local display=$1
        shift
        env -u DISPLAY HOME="$W_HOME" XDG_CONFIG_HOME="$W_HOME/config" XDG_RUNTIME_DIR="$W_RUN" \
            WAYLAND_DISPLAY="$display" DBUS_SESSION_BUS_ADDRESS="$mutter_bus" QT_QPA_PLATFORM=wayland \
            SDL_AUDIODRIVER=dummy python3 "$root/bench/wayland_first_frame.py" "$E2E_UID" "$E2E_GID" "$@" \
            -- "${WL_PROGRAM:-$wl_program}" /s
    }
    : >"$W_DIR/wayland.results"
    for i in $(seq 1 "$runs"); do
        (export "${x_env[@]}"; settings_with_music off; echo "x11 $(one_run "$build/TSUKIMI3.SCR")") \
            >>"$W_DIR/wayland.results"
        echo "sway $(wayland_run "$sway_wayland")" >>"$W_DIR/wayland.results"
        echo "mutter $(wayland_run tsukimi3-mutter)" >>"$W_DIR/wayland.results"
        if [ -n "$wl_earlier" ]; then
            echo "earliersway $(WL_PROGRAM=$wl_earlier wayland_run "$sway_wayland")" >>"$W_DIR/wayland.results"
            echo "earliermutter $(WL_PROGRAM=$wl_earlier wayland_run tsukimi3-mutter)" >>"$W_DIR/wayland.results"
        fi
    done
    # The compositor's time held against the pixels, once a round: grim
    # reads the band at row 300 of the gradient meanwhile, one pixel a poll.
    for i in $(seq 1 "${PIXEL_RUNS:-5}"); do
        echo "swaypixels $(wayland_run "$sway_wayland" --pixels 165,165,165 960,300)" >>"$W_DIR/wayland.results"
    done
    column() { awk -v l="$1" -v k="$2" '$1 == l { for (i = 2; i < NF; i++) if ($i == k) print $(i + 1) }' \
        "$W_DIR/wayland.results" | grep -v '^-$'; }
    x11_column() { awk '$1 == "x11" {print $2}' "$W_DIR/wayland.results"; }
    summary() { tr ' ' '\n' | grep . | median | tr '\n' ' '; }
    spread() { sort -n | sed -n '1p;$p' | paste -sd-; }
    echo "the first frame on Wayland beside X11, this build, music off, $runs alternate rounds (s), median (min-max):"
    printf '  %-44s %s(%s)\n' "X11 (Xvfb): complete first frame, pixels" "$(x11_column | summary)" "$(x11_column | spread)"
    subjects=(sway mutter)
    [ -z "$wl_earlier" ] || subjects+=(earliersway earliermutter)
    for c in "${subjects[@]}"; do
        printf '  %-44s %s(%s)\n' "$c: drawn, the compositor's time" "$(column $c drawn | summary)" \
            "$(column $c drawn | spread)"
        printf '  %-44s %s(%s)\n' "$c: the answer read by the show" "$(column $c read | summary)" \
            "$(column $c read | spread)"
        printf '  %-44s %s(%s)\n' "$c: the stage's surface sized (log line)" "$(column $c sized | summary)" \
            "$(column $c sized | spread)"
    done
    echo "  held against the pixels under sway (grim, one pixel a poll): drawn, then the poll that saw it"
    awk '$1 == "swaypixels" { printf "    drawn %s, seen by the poll %s-%s\n", $3, $10, $9 }' "$W_DIR/wayland.results"
    # The library's stops wait on what they end, which then gives its signal's status.
    set +e
    stop_sway
    kill "$mutter_pid" && wait "$mutter_pid"
    mutter_pid=
    stop_bus
    set -e
    export "${x_env[@]}"
else
    echo "(not root, or no sway, grim, mutter or dbus-daemon: the Wayland start is left out)"
fi

# The first paint against slidescreen, with the same tool and in the same
# minutes; the tool writes its own settings-free runs.
# From a worktree the workplace lies one folder further up.
tool=${MEASURE_SHOW:-}
for candidate in "$root/../shared/tools/measure-show" "$root/../../shared/tools/measure-show"; do
    [ -n "$tool" ] || [ ! -x "$candidate" ] || tool=$candidate
done
if [ -n "$tool" ] && [ -x "$tool" ] && [ -x /usr/libexec/xscreensaver/slidescreen ]; then
    settings_with_music off
    stop_xvfb
    # The tool runs each show on an Xvfb of its own; the earlier build, when
    # given, in the same rounds.
    others=()
    [ -z "$earlier" ] || others=(--subject "earlier=$earlier/TSUKIMI3.SCR /s")
    env -u DISPLAY "$tool" --peers slidescreen "${others[@]}" --runs "${PEER_RUNS:-5}" --warmup 1 --window 1 \
        --size 1920x1080 --home "$HOME" --xdg-config-home "$XDG_CONFIG_HOME" --name tsukimi3 \
        -- "$build/TSUKIMI3.SCR" /s 2>/dev/null \
        | grep -E '^\| (subject|tsukimi3|earlier|slidescreen) ' | cut -d'|' -f2,3,10,11 || true
else
    echo "(no $tool or no slidescreen: the comparison with slidescreen is left out)"
fi
