#!/bin/bash
# Under Debian's real xscreensaver: activated, the host runs "TSUKIMI3.SCR /s"
# with XSCREENSAVER_WINDOW set, and the show draws inside the host's window
# (gradient and pictures); deactivated, the show ends and no process of ours
# is left. xscreensaver refuses to run hacks as root, so as root the host
# runs as a dedicated unprivileged user. The script ends only what it started,
# by process id: the host it runs, and the processes below it.
set -u
program=$1
XPROBE=$2
artifacts=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
command -v xscreensaver >/dev/null || missing_tool xscreensaver

work=$(mktemp -d)
host_job= # the process that runs the host, started below

# descendants PID: every process below PID, children first.
descendants() {
    local child
    for child in $(ps -o pid= --ppid "$1"); do
        echo "$child"
        descendants "$child"
    done
}

# running_shows PID...: those of the processes that run this script's copy of
# the program and have not exited (an exited one may wait as a zombie until
# its parent reaps it).
running_shows() {
    local p arg0
    for p in "$@"; do
        IFS= read -r -d '' arg0 <"/proc/$p/cmdline" 2>/dev/null || continue
        [ "$arg0" = "$work/TSUKIMI3.SCR" ] || continue
        [ "$(awk '/^State/ {print $2}' "/proc/$p/status" 2>/dev/null)" = Z ] && continue
        echo "$p"
    done
}

cleanup() {
    if [ -n "$host_job" ]; then
        # Listed before the host exits: its children would then move away from it.
        started="$(descendants "$host_job") $host_job"
        as_user xscreensaver-command -exit >/dev/null 2>&1
        kill $started 2>/dev/null
        wait "$host_job" 2>/dev/null
    fi
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
user=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
    user=tsukimi3e2e
    id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
fi
as_user() {
    if [ "$(id -un)" = "$user" ]; then
        env HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_RUNTIME_DIR="$work/home/run" \
            SDL_AUDIODRIVER=dummy DISPLAY="$DISPLAY" "$@"
    else
        runuser -u "$user" -- env HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" \
            XDG_RUNTIME_DIR="$work/home/run" SDL_AUDIODRIVER=dummy DISPLAY="$DISPLAY" "$@"
    fi
}

SCREEN_SIZE=1024x768
start_xvfb "$SCREEN_SIZE"
mkdir -p "$work/home/config/tsukimi3" "$work/home/run"
cp "$program" "$work/TSUKIMI3.SCR"
# Its modules, in a lib folder beside it as in the build.
cp -r "$(dirname "$program")/lib" "$work/lib"
convert -size 300x200 xc:red -type TrueColor "BMP3:$work/home/red.bmp"
convert -size 300x200 xc:lime -type TrueColor "BMP3:$work/home/green.bmp"
printf '%s\r\n' "[Screen Option]" "opBackColor=16777215" "opBackColor2=1" "opSpeed=100" "opRandom=0" \
    "opRmusic=0" "[Bmp Data]" "$work/home/red.bmp" "$work/home/green.bmp" "[Midi Wave Data]" \
    >"$work/home/config/tsukimi3/TSUKIMI3.001"
cat >"$work/home/.xscreensaver" <<XS
mode:		one
selected:	0
lock:		False
splash:		False
fade:		False
unfade:		False
timeout:	0:30:00
cycle:		0:30:00
programs:	"TSUKIMI3"  $work/TSUKIMI3.SCR /s	\n
XS
chown -R "$user" "$work/home"
chmod 700 "$work/home/run"

as_user xscreensaver -no-splash >"$work/xscreensaver.log" 2>&1 &
host_job=$!
for _ in $(seq 1 100); do as_user xscreensaver-command -version >/dev/null 2>&1 && break; sleep 0.1; done
as_user xscreensaver-command -activate >/dev/null || fail "xscreensaver-command -activate"

pid=
for _ in $(seq 1 100); do
    pid=$(running_shows $(descendants "$host_job") | head -1)
    [ -n "$pid" ] && break
    sleep 0.1
done
[ -n "$pid" ] || { cat "$work/xscreensaver.log"; fail "the host did not start the show"; }
host=$(tr '\0' '\n' <"/proc/$pid/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p')
[ -n "$host" ] || fail "no XSCREENSAVER_WINDOW in the show's environment"

# Our window is a child of the host's window, not a window of its own.
inside_host() {
    ours=$(xdotool search --pid "$pid" 2>/dev/null | tr '\n' ' ')
    children=$(xwininfo -children -id "$host" | awk '/^ +0x/ {print $1}')
    for w in $ours; do
        for c in $children; do [ $((w)) -eq $((c)) ] && return 0; done
    done
    return 1
}
wait_until 5 inside_host || fail "the show's window ($ours) is not inside the host's window $host ($children)"

# The gradient from white: the top band, and band 45 at pixel row 300, in
# the middle, where no picture has arrived yet.
wait_until 5 root_pixel_is 512 2 "255 255 255" || fail "no gradient at the top: $("$XPROBE" pixel 512 2)"
wait_until 5 root_pixel_is 512 300 "165 165 165" || fail "no gradient at row 300: $("$XPROBE" pixel 512 300)"
# Both pictures enter the display, one in each lane.
share() { convert "$artifacts/xscreensaver.png" -alpha off -fill white -opaque "$1" -fill black +opaque white \
    -format '%[fx:mean]' info:; }
both_pictures() {
    import -window root "$artifacts/xscreensaver.png"
    red=$(share 'rgb(255,0,0)')
    green=$(share 'rgb(0,255,0)')
    awk "BEGIN {exit !($red > 0.005 && $green > 0.005)}"
}
if ! wait_until 15 both_pictures; then
    awk "BEGIN {exit !($red > 0.005)}" || fail "the first lane's picture is not on the screen ($red)"
    fail "the second lane's picture is not on the screen ($green)"
fi

as_user xscreensaver-command -deactivate >/dev/null || fail "xscreensaver-command -deactivate"
for _ in $(seq 1 60); do
    kill -0 "$pid" 2>/dev/null || break
    [ "$(awk '/^State/ {print $2}' "/proc/$pid/status" 2>/dev/null)" = Z ] && break
    sleep 0.05
done
# No process of this script's copy of the program runs any more, below the
# host or anywhere else (a show that left the host's process tree too).
left=$(running_shows $(ls /proc | grep -E '^[0-9]+$') | tr '\n' ' ')
[ -z "$left" ] || fail "processes left behind after deactivation: $left"
echo "xscreensaver: ok (screenshot in $artifacts/xscreensaver.png)"
