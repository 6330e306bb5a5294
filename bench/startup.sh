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
# first frame is the same, with the first icon at the left edge).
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
