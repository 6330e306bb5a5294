#!/bin/bash
# Outputs that come during the show, under a headless sway, with the show
# as a native Wayland client or through Xwayland
# (the last but one argument: wayland or xcb). An output created during the
# show is covered in the background colour within a second, and the cover
# follows the output as it moves and turns; a key still ends the show, also
# once the pointer has crossed onto an output that came. The first real
# move onto an output that came ends the show. The show follows its own
# output as it turns. (This sway turns no headless output off, nor changes
# its mode: the X11 test has monitors that go.) A native client takes the
# surfaces that the last argument names (TSUKIMI3_WAYLAND_SHELL): layer, its
# own layer surfaces, no windows of the compositor's; toplevel, its own
# full-screen toplevels, one on each output; or qt, Qt's full-screen
# windows.
set -u
program=$(realpath "$1")
WLINPUT=$(realpath "$2")
artifacts=$3
platform=$4
XPROBE=$5
shell=${6:-qt}
export TSUKIMI3_WAYLAND_SHELL=$shell
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/wayland_lib.sh"
require_sway
trap '[ -n "${show:-}" ] && kill $show 2>/dev/null; stop_sway' EXIT

# The outputs created during the show, right of the other two: the third,
# and right of it once it has turned upright, the fourth, then the fifth.
OUT3=HEADLESS-3 OUT3_X=$((OUT1_W + OUT2_W)) OUT3_Y=0 OUT3_W=800 OUT3_H=600
OUT4=HEADLESS-4 OUT4_X=$((OUT1_W + OUT2_W + 600)) OUT4_W=800 OUT4_H=600
OUT5=HEADLESS-5 OUT5_X=$((OUT1_W + OUT2_W + 600 + 800)) OUT5_W=800 OUT5_H=600
start_sway "output $OUT3 mode ${OUT3_W}x${OUT3_H} pos $OUT3_X 0 bg #204060 solid_color" \
    "output $OUT4 mode ${OUT4_W}x${OUT4_H} pos $OUT4_X 0 bg #204060 solid_color" \
    "output $OUT5 mode ${OUT5_W}x${OUT5_H} pos $OUT5_X 0 bg #204060 solid_color"
program=$(user_readable "$program")
XPROBE=$(user_readable "$XPROBE")
[ "$platform" = xcb ] && use_xwayland
GREEN="0 255 0"
export QT_LOGGING_RULES=$SHOW_END_RULES
write_settings "[Screen Option]" "opBackColor=65280" "opBackColor2=0" "opSpeed=0" "opRmusic=0" \
    "[Bmp Data]" "[Midi Wave Data]"
chown -R "$E2E_UID" "$W_HOME"
shows=0

# layout_pixel_is X Y "R G B": the layout's pixel at X,Y has that colour.
layout_pixel_is() { [ "$(as_user grim -g "$1,$2 1x1" -t ppm - 2>/dev/null | tail -c 3 | od -An -tu1 | xargs)" = "$3" ]; }
# covered X Y W H: the output at X,Y of the layout, W x H, is green in its
# middle and its corners.
covered() {
    layout_pixel_is $(($1 + $3 / 2)) $(($2 + $4 / 2)) "$GREEN" && layout_pixel_is "$1" "$2" "$GREEN" &&
        layout_pixel_is $(($1 + $3 - 1)) $(($2 + $4 - 1)) "$GREEN"
}
third_covered() { covered $OUT3_X $OUT3_Y $OUT3_W $OUT3_H; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# show_windows: the number of the show's mapped windows (through Xwayland
# its covers bypass the compositor: the X server is asked); on layer
# surfaces it has none, however many outputs it covers.
show_windows() {
    if [ "$platform" = xcb ]; then
        as_user xdotool search --onlyvisible --pid "$show" 2>/dev/null | wc -l
    else
        sway_windows | awk -v pid="$show" '$1 == pid && $4 == 1' | wc -l
    fi
}
windows_are() { [ "$(show_windows)" = "$1" ]; }

# created_covered NAME X W H: creates an output (sway names it NAME and
# puts it at X,0, W x H); true once it is covered within a second.
created_covered() {
    local t0
    t0=$(now_ms)
    as_user swaymsg -q create_output || fail "swaymsg create_output"
    wait_until 1 covered "$2" 0 "$3" "$4" || {
        shot "$1" "$artifacts/outputs_${platform}_${shell}_$1.png"
        return 1
    }
    echo "$platform: $1 covered $(($(now_ms) - t0)) ms after create_output returned"
}

# 1. An output created during the show: covered within a second; then it
# moves down and turns upright, and the cover follows; a key ends the show.
start_show
before=$(show_windows)
created_covered $OUT3 $OUT3_X $OUT3_W $OUT3_H ||
    fail "$platform: an output created during the show is not covered within a second"
# The input client's moves are fractions of the layout's extent.
input_do size $((OUT3_X + OUT3_W)) $LAYOUT_H
shot $OUT3 "$artifacts/outputs_${platform}_${shell}_added.png"
if [ "$platform" = wayland ] && [ "$shell" = layer ]; then
    windows_are 0 || fail "$platform, layer: $(show_windows) windows of the show, not none"
else
    windows_are $((before + 1)) || fail "$platform: $(show_windows) windows of the show, not $((before + 1))"
fi
layout_pixel_is 640 360 "$GREEN" && layout_pixel_is $((OUT1_W + 512)) 384 "$GREEN" ||
    fail "$platform: the first two outputs are not covered as the third came"
OUT3_Y=100 OUT3_W=600 OUT3_H=800
as_user swaymsg -q output $OUT3 pos $OUT3_X $OUT3_Y transform 90 || fail "swaymsg output $OUT3 pos, transform"
wait_until 1 third_covered || fail "$platform: the cover did not follow its output, moved and turned"
input_do size $((OUT3_X + OUT3_W)) $((OUT3_Y + OUT3_H))
taken 200 200 || fail "$platform: the show ended as an output came"
key a
ended_by "a key after an output came" "the key A|a key on a cover"

# 2. Another output created during the show: covered within a second. The
# pointer moves onto it along the first row (that leaves the show running,
# and the pointer is hidden there), and a key there ends the show.
start_show
third_covered || fail "$platform: the third output is not covered at the start"
created_covered $OUT4 $OUT4_X $OUT4_W $OUT4_H ||
    fail "$platform: an output created during the show is not covered within a second"
input_do size $((OUT4_X + OUT4_W)) $((OUT3_Y + OUT3_H))
taken 200 200 || fail "$platform: the show ended as an output came"
pointer_move $((OUT4_X + 300)) 200
taken $((OUT4_X + 300)) 200 || fail "$platform: a move along the first row onto the new output ended the show"
pointer_hidden $((OUT4_X + 300)) 200 || fail "$platform: the pointer shows over the new output"
key a
ended_by "a key after the pointer crossed onto a new output" "the key A|a key on a cover"

# 3. One more output created during the show: the pointer moves onto it,
# and that real move ends the show.
start_show
created_covered $OUT5 $OUT5_X $OUT5_W $OUT5_H ||
    fail "$platform: an output created during the show is not covered within a second"
input_do size $((OUT5_X + OUT5_W)) $((OUT3_Y + OUT3_H))
taken 200 200 || fail "$platform: the show ended as an output came"
pointer_move $((OUT5_X + 300)) 300
ended_by "a real move onto an output that came" "a move to [0-9]+,4500 twips"

# 4. The show's own output turns upright during the show: the show follows
# it, the area it did not have before in the background colour within a
# second, its icons still on that output; a key ends the show.
start_show
as_user swaymsg -q output $OUT1 transform 90 || fail "swaymsg output $OUT1 transform"
upright() {
    layout_pixel_is 0 1279 "$GREEN" && layout_pixel_is 719 1279 "$GREEN" && layout_pixel_is 360 1000 "$GREEN" &&
        layout_pixel_is 719 0 "$GREEN"
}
wait_until 1 upright || {
    shot $OUT1 "$artifacts/outputs_${platform}_upright.png"
    fail "$platform: the show did not follow its output as it turned upright"
}
shot $OUT1 "$artifacts/outputs_${platform}_upright.png"
[ "$(convert "$artifacts/outputs_${platform}_upright.png" -format %k info:)" -gt 1 ] ||
    fail "$platform: the output that turned upright has no show on it"
taken || fail "$platform: the show ended as its output turned"
key a
ended_by "a key after the show's output turned" "the key A|a key on a cover"
echo "outputs coming on Wayland ($platform): ok"
