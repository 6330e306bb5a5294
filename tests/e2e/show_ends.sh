#!/bin/bash
# "/s" opens a full-screen window with the pointer hidden and the first frame
# complete; a Shift press ends it; a move keeping X or Y does not, one
# changing both does; a click on the surface ends it; after the end the
# process is gone and the pointer shows again.
set -u
program=$1
XPROBE=$2
artifacts=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
trap 'stop_xvfb; rm -rf "${E2E_HOME:-/nonexistent}"' EXIT

SCREEN_SIZE=1024x768
start_xvfb "$SCREEN_SIZE"
private_home
export QT_LOGGING_RULES=$SHOW_END_RULES
log="$E2E_HOME/show.log"
# Blue background (00BBGGRR), the gradient, speed 0 so that nothing moves
# under the pointer, no pictures: only the icons over the background.
write_settings "[Screen Option]" "opDate=2026/12/21" "opBackColor=16711680" "opBackColor2=1" "opSpeed=0" \
    "opRandom=0" "opRmusic=0" "[Bmp Data]" "[Midi Wave Data]"

# start_show: "/s" with the pointer at 300,300; returns once its window
# covers the screen and it has read the report of the pointer there.
start_show() {
    xdotool mousemove 300 300
    "$program" /s 2>"$log" &
    pid=$!
    win=$(wait_window $pid) || fail "no full-screen window for /s"
    synced "$win" || fail "the show's window does not answer"
}

# 1. The first frame, the pointer hidden, Shift alone ends the show.
start_show
wait_until 5 cursor_hidden || fail "pointer visible during the show"
# The gradient: the top band in the background colour, band 50 (y = 5000
# twips, pixel 333..340) darkened by 100.
wait_until 5 root_pixel_is 500 2 "0 0 255" ||
    fail "top band is '$("$XPROBE" pixel 500 2)', not the background colour"
wait_until 5 root_pixel_is 500 336 "0 0 155" || fail "band 50 is '$("$XPROBE" pixel 500 336)', not 0 0 155"
import -window root "$artifacts/show_first_frame.png"
xdotool key shift
show_ended_by $pid "$log" "the key Shift" || fail "Shift did not end the show"
wait_until 5 cursor_shown || fail "pointer still hidden after the show"

# 2. The mouse-move rule: moves keeping Y or X do not end it; changing both
# does, and it is that move which ends it.
start_show
xdotool mousemove 420 300
synced "$win" 420 300 || fail "a move keeping Y ended the show"
xdotool mousemove 300 420
synced "$win" 300 420 || fail "a move keeping X ended the show"
xdotool mousemove 420 420
show_ended_by $pid "$log" "a move to 6300,6300 twips" || fail "a move changing X and Y did not end the show"
wait_until 5 cursor_shown || fail "pointer still hidden after the show"

# 3. A click on the surface.
start_show
xdotool click 1
show_ended_by $pid "$log" "a click on the surface" || fail "a click did not end the show"

# 4. SIGTERM runs the unload sequence: status 0, pointer back.
start_show
kill -TERM $pid
wait_exit $pid 3
rc=$?
[ $rc -eq 0 ] || fail "SIGTERM: status $rc"
wait_until 5 cursor_shown || fail "pointer still hidden after SIGTERM"

echo "show ends: ok (screenshot in $artifacts/show_first_frame.png)"
