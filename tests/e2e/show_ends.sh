#!/bin/bash
# "/s" opens a full-screen window with the pointer hidden and the first frame
# complete; a Shift press ends it; a move keeping X or Y does not, one
# changing both does; a click on the surface ends it; after the end the
# process is gone and the pointer shows again.
set -u
program=$1
xprobe=$2
artifacts=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
trap 'stop_xvfb; rm -rf "${E2E_HOME:-/nonexistent}"' EXIT

SCREEN_SIZE=1024x768
start_xvfb "$SCREEN_SIZE"
private_home
# Blue background (00BBGGRR), the gradient, speed 0 so that nothing moves
# under the pointer, no pictures: only the icons over the background.
write_settings "[Screen Option]" "opDate=2026/12/21" "opBackColor=16711680" "opBackColor2=1" "opSpeed=0" \
    "opRandom=0" "opRmusic=0" "[Bmp Data]" "[Midi Wave Data]"

start_show() {
    xdotool mousemove 300 300
    "$program" /s &
    pid=$!
    win=$(wait_window $pid) || fail "no full-screen window for /s"
    sleep 0.3
}

# 1. The first frame, the pointer hidden, Shift alone ends the show.
start_show
"$xprobe" cursor >/dev/null || fail "pointer visible during the show"
import -window root "$artifacts/show_first_frame.png"
# The gradient: the top band in the background colour, band 50 (y = 5000
# twips, pixel 333..340) darkened by 100.
top=$("$xprobe" pixel 500 2)
[ "$top" = "0 0 255" ] || fail "top band is '$top', not the background colour"
band=$("$xprobe" pixel 500 336)
[ "$band" = "0 0 155" ] || fail "band 50 is '$band', not 0 0 155"
xdotool key shift
wait_exit $pid 3
rc=$?
[ $rc -eq 0 ] || fail "Shift did not end the show (status $rc)"
"$xprobe" cursor >/dev/null && fail "pointer still hidden after the show"

# 2. The mouse-move rule: moves keeping Y or X do not end it; changing both does.
start_show
xdotool mousemove 420 300
sleep 0.4
kill -0 $pid 2>/dev/null || fail "a move keeping Y ended the show"
xdotool mousemove 300 420
sleep 0.4
kill -0 $pid 2>/dev/null || fail "a move keeping X ended the show"
xdotool mousemove 420 420
wait_exit $pid 3
rc=$?
[ $rc -eq 0 ] || fail "a move changing X and Y did not end the show (status $rc)"
"$xprobe" cursor >/dev/null && fail "pointer still hidden after the show"

# 3. A click on the surface.
start_show
xdotool click 1
wait_exit $pid 3
rc=$?
[ $rc -eq 0 ] || fail "a click did not end the show (status $rc)"

# 4. SIGTERM runs the unload sequence: status 0, pointer back.
start_show
kill -TERM $pid
wait_exit $pid 3
rc=$?
[ $rc -eq 0 ] || fail "SIGTERM: status $rc"
"$xprobe" cursor >/dev/null && fail "pointer still hidden after SIGTERM"

echo "show ends: ok (screenshot in $artifacts/show_first_frame.png)"
