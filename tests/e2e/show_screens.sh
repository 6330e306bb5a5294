#!/bin/bash
# Two monitors: the show covers the primary one, a plain window in the
# background colour covers the other, and input on that window ends the show.
set -u
program=$1
XPROBE=$2
artifacts=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
trap 'stop_xvfb; rm -rf "${E2E_HOME:-/nonexistent}"' EXIT

start_xvfb 1440x600
xrandr --setmonitor LEFT 800/211x600/158+0+0 screen >/dev/null || fail "xrandr --setmonitor"
xrandr --setmonitor RIGHT 640/169x480/127+800+0 none >/dev/null || fail "xrandr --setmonitor"
SCREEN_SIZE=800x600
private_home
export QT_LOGGING_RULES=$SHOW_END_RULES
log="$E2E_HOME/show.log"
# Green background (00BBGGRR 0000FF00), no gradient, speed 0.
write_settings "[Screen Option]" "opBackColor=65280" "opBackColor2=0" "opSpeed=0" "[Bmp Data]" "[Midi Wave Data]"

# start_on_both: "/s" with the pointer over the second monitor; returns once
# the show's window covers the primary one and both are in green.
start_on_both() {
    xdotool mousemove 1000 200
    "$program" /s 2>"$log" &
    pid=$!
    win=$(wait_window $pid) || fail "no window over the primary monitor"
    wait_until 5 root_pixel_is 1000 200 "0 255 0" || fail "second monitor not covered in the background colour"
    wait_until 5 root_pixel_is 400 10 "0 255 0" || fail "primary monitor not in the background colour"
}

start_on_both
root_pixel_is 1300 400 "0 255 0" || fail "second monitor not covered to its corner"
wait_until 5 cursor_hidden || fail "pointer visible over the second monitor"
import -window root "$artifacts/show_two_screens.png"
xdotool click 1
show_ended_by $pid "$log" "a click on the surface" || fail "a click on the second monitor did not end the show"

# The first report is the pointer at 1000,200 (15000,3000 twips in the show
# window's coordinates, which span both monitors).
start_on_both
xdotool mousemove 1100 200
synced "$win" 1100 200 || fail "a move keeping Y on the second monitor ended the show"
xdotool mousemove 1100 300
show_ended_by $pid "$log" "a move to 16500,4500 twips" || fail "a move on the second monitor did not end the show"
echo "two screens: ok"
