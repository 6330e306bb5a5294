#!/bin/bash
# Two monitors: the show covers the primary one, a plain window in the
# background colour covers the other, and input on that window ends the show.
# Monitors that come and go during the show: a new one is covered at once,
# under a pointer that stays still too, and the cover of one that goes goes
# with it; a key, or the first real move, still ends the show. A primary
# monitor that goes and comes back shows the show again.
set -u
program=$1
XPROBE=$2
artifacts=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
trap 'stop_xvfb; rm -rf "${E2E_HOME:-/nonexistent}"' EXIT

# The frame buffer leaves room right of the two monitors for a third one.
start_xvfb 2240x600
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

# start_at X Y: "/s" with the pointer at X,Y (outside every monitor: no
# window of the show appears under it); returns once the show covers the
# primary monitor and the second in green.
start_at() {
    xdotool mousemove "$1" "$2"
    "$program" /s 2>"$log" &
    pid=$!
    win=$(wait_window $pid) || fail "no window over the primary monitor"
    wait_until 5 root_pixel_is 1000 200 "0 255 0" || fail "second monitor not covered in the background colour"
}

# show_windows_at X Y WxH: the number of the show's mapped windows there.
show_windows_at() {
    local n=0 w geo
    for w in $(xdotool search --onlyvisible --pid $pid 2>/dev/null); do
        geo=$(xdotool getwindowgeometry "$w" 2>/dev/null | tr '\n' ' ')
        case "$geo" in *"Position: $1,$2 "*"Geometry: $3 "*) n=$((n + 1)) ;; esac
    done
    echo $n
}
one_window_at() { [ "$(show_windows_at "$@")" = 1 ]; }
no_window_at() { [ "$(show_windows_at "$@")" = 0 ]; }
not_green_at() { ! root_pixel_is "$1" "$2" "0 255 0"; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# add_third: the third monitor right of the second; true once it is covered
# in green to its corners within a second, by one window of the show.
add_third() {
    local t0
    t0=$(now_ms)
    xrandr --setmonitor THIRD 800/211x600/158+1440+0 none >/dev/null || fail "xrandr --setmonitor THIRD"
    wait_until 1 root_pixel_is 1800 300 "0 255 0" || return 1
    echo "third monitor covered in $(($(now_ms) - t0)) ms"
    root_pixel_is 1440 0 "0 255 0" && root_pixel_is 2239 599 "0 255 0" && one_window_at 1440 0 800x600
}

# 3. The pointer waits where the third monitor will be. The monitor comes:
# it is covered at once, the pointer hidden there. The second goes: its
# cover goes with it, the rest stays. A key ends the show.
start_at 1800 300
not_green_at 1800 300 || fail "the area of the third monitor is green before the monitor is there"
add_third || fail "a monitor that came during the show is not covered within a second"
wait_until 1 cursor_hidden || fail "pointer visible over the new monitor"
import -window root "$artifacts/show_monitor_added.png"
xrandr --delmonitor RIGHT >/dev/null || fail "xrandr --delmonitor RIGHT"
wait_until 1 no_window_at 800 0 640x480 || fail "the cover of a monitor that went is still there"
not_green_at 1000 200 || fail "the area of the monitor that went is still green"
root_pixel_is 400 10 "0 255 0" && root_pixel_is 1800 300 "0 255 0" || fail "a monitor that went took another's cover"
synced "$win" 1800 300 || fail "the show ended as monitors came and went"
xdotool key a
show_ended_by $pid "$log" "the key A" || fail "a key did not end the show after monitors came and went"
xrandr --delmonitor THIRD >/dev/null && xrandr --setmonitor RIGHT 640/169x480/127+800+0 none >/dev/null ||
    fail "xrandr: the monitors back as before"

# 4. The same under a pointer over the new monitor's cover: the third
# monitor goes and comes again while the pointer stays still; its new cover
# appears under the pointer, and that leaves the show running. A move that
# keeps Y does too; the first real move ends it.
start_at 1800 300
add_third || fail "a monitor that came during the show is not covered within a second"
synced "$win" 1800 300 || fail "a cover appearing under the pointer ended the show"
xrandr --delmonitor THIRD >/dev/null || fail "xrandr --delmonitor THIRD"
wait_until 1 no_window_at 1440 0 800x600 || fail "the cover of a monitor that went is still there"
add_third || fail "a monitor that came again is not covered within a second"
synced "$win" 1800 300 || fail "a cover appearing again under a still pointer ended the show"
xdotool mousemove 1900 300
synced "$win" 1900 300 || fail "a move keeping Y over the new monitor ended the show"
xdotool mousemove 1900 400
show_ended_by $pid "$log" "a move to 28500,6000 twips" || fail "a real move on the new monitor did not end the show"
xrandr --delmonitor THIRD >/dev/null || fail "xrandr --delmonitor THIRD"

# 5. The primary monitor goes and comes back at its place: the show, left
# where it was, is on it again, under no cover; a key ends the show.
stage_colours() { import -window root -crop 800x600+0+0 -format %k info:; }
stage_in_view() { [ "$(stage_colours)" -gt 1 ] && one_window_at 0 0 800x600; }
start_at 1800 300
stage_in_view || fail "the show's icons are not on the primary monitor at the start"
xrandr --delmonitor LEFT >/dev/null || fail "xrandr --delmonitor LEFT"
wait_until 1 root_pixel_is 1800 300 "0 255 0" || fail "the whole screen, a monitor once LEFT went, is not covered"
xrandr --setmonitor LEFT 800/211x600/158+0+0 screen >/dev/null || fail "xrandr --setmonitor LEFT"
wait_until 1 stage_in_view || fail "the show is not on the primary monitor that came back ($(stage_colours) colours)"
import -window root "$artifacts/show_primary_back.png"
xdotool key a
show_ended_by $pid "$log" "the key A" || fail "a key did not end the show after the primary monitor came back"
echo "monitors coming and going: ok"
