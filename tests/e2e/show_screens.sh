#!/bin/bash
# Two monitors: the show covers the primary one, a plain window in the
# background colour covers the other, and input on that window ends the show.
set -u
program=$1
xprobe=$2
artifacts=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
trap 'stop_xvfb; rm -rf "${E2E_HOME:-/nonexistent}"' EXIT

start_xvfb 1440x600
xrandr --setmonitor LEFT 800/211x600/158+0+0 screen >/dev/null || fail "xrandr --setmonitor"
xrandr --setmonitor RIGHT 640/169x480/127+800+0 none >/dev/null || fail "xrandr --setmonitor"
SCREEN_SIZE=800x600
private_home
# Green background (00BBGGRR 0000FF00), no gradient, speed 0.
write_settings "[Screen Option]" "opBackColor=65280" "opBackColor2=0" "opSpeed=0" "[Bmp Data]" "[Midi Wave Data]"

start_on_both() {
    xdotool mousemove 1000 200
    "$program" /s &
    pid=$!
    wait_window $pid >/dev/null || fail "no window over the primary monitor"
    sleep 0.3
}

start_on_both
import -window root "$artifacts/show_two_screens.png"
[ "$("$xprobe" pixel 1000 200)" = "0 255 0" ] || fail "second monitor not covered in the background colour"
[ "$("$xprobe" pixel 1300 400)" = "0 255 0" ] || fail "second monitor not covered to its corner"
[ "$("$xprobe" pixel 400 10)" = "0 255 0" ] || fail "primary monitor not in the background colour"
"$xprobe" cursor >/dev/null || fail "pointer visible over the second monitor"
xdotool click 1
wait_exit $pid 3
[ $? -eq 0 ] || fail "a click on the second monitor did not end the show"

start_on_both
xdotool mousemove 1100 200
sleep 0.3
kill -0 $pid 2>/dev/null || fail "a move keeping Y on the second monitor ended the show"
xdotool mousemove 1100 300
wait_exit $pid 3
[ $? -eq 0 ] || fail "a move on the second monitor did not end the show"
echo "two screens: ok"
