#!/bin/bash
# The show on X11 screens that Qt scales, as a user sees it, held against
# the same settings on an unscaled screen of half the size, each of its
# pixels a 2 x 2 square:
# 1. QT_SCALE_FACTOR=2 on 1280 x 720 against 640 x 360: the backdrop (caught
#    while the windows module is still on its way: the program's copy finds
#    it in a pipe that the test opens once it has the backdrop's picture),
#    the show's still first frame (one gradient over the whole height, the
#    icon at twice its size and place), and a moving frame (a bitmap and an
#    icon file, pixel for pixel, at twice their size).
# 2. Input at scale 2: the first report of the pointer and moves keeping X
#    or Y leave the show running; the first real move ends it, named in
#    twips of the logical stage.
# 3. Two monitors that QT_SCREEN_SCALE_FACTORS scales differently (the
#    primary at 2, the other at 1): the primary shows the unscaled frame
#    doubled, the other its cover in the background colour, and a key ends
#    the show.
# A comparison that fails leaves its difference in the artifacts folder.
set -u
program=$1
XPROBE=$2
artifacts=$3
icons=$4 # the folder of the show's icon pools (picture2_M.xpm)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
work=$(mktemp -d)
pid=
# A show that a failure leaves stopped goes on to its end; a start that
# waits for its module in the pipe gets an empty one.
cleanup() {
    if [ -n "$pid" ] && kill "$pid" 2>/dev/null; then
        kill -CONT "$pid" 2>/dev/null
        [ -p "$work/copy/lib/tsukimi3-windows.so" ] && timeout 2 sh -c ": >'$work/copy/lib/tsukimi3-windows.so'"
        wait_exit "$pid" 5 || { kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
    fi
    stop_xvfb
    rm -rf "${E2E_HOME:-/nonexistent}" "$work"
}
trap cleanup EXIT
private_home
export QT_LOGGING_RULES=$SHOW_END_RULES
log="$E2E_HOME/show.log"

# The background colour 32 96 160 (00BBGGRR), and the gradient's last band
# at the bottom of a stage 360 pixels high, each component stopped at 1 or 2.
BASE="32 96 160"
BACK=$((0xA06020))
BOTTOM="2 2 54"

# The pictures. still.bmp is as tall as the stage (5400 twips): the first
# frame then puts its box at top 1 twip whatever the random draw, and the
# first icon beside it at 0,164 (pixels), 32 x 32. slide.bmp and slide.ico
# move in the lanes; an orange frame marks the bitmap and a violet one the
# icon, colours that neither the gradient nor the icon pools have. The icon
# has a clear hole, where its box's colour shows.
convert -size 24x360 xc:'rgb(200,40,40)' BMP3:"$work/still.bmp" &&
    convert -size 48x200 xc:'rgb(255,128,0)' -fill 'rgb(250,200,20)' -draw 'rectangle 1,1 46,198' \
        -fill 'rgb(10,120,30)' -draw 'rectangle 6,6 20,60' -fill white -draw 'point 10,100' \
        -fill black -draw 'point 47,199' BMP3:"$work/slide.bmp" &&
    convert -size 32x32 xc:'rgb(128,0,255)' -fill 'rgb(200,30,60)' -draw 'rectangle 1,1 30,30' \
        -fill 'rgb(20,20,240)' -draw 'rectangle 4,4 10,27' -alpha set -region 6x6+18+13 -alpha transparent \
        +region "$work/slide.ico" &&
    convert -size 32x32 xc:"rgb(${BASE// /,})" "$work/slide.ico" -composite "$work/slide_on_back.png" ||
    fail "ImageMagick could not make the pictures"
# The second icon pool over the background colour, as the first icon's box shows it.
for m in 0 1 2 3 4 5 6 7; do
    convert -size 32x32 xc:"rgb(${BASE// /,})" "$icons/picture2_$m.xpm" -composite "$work/pool$m.png" ||
        fail "no icon $icons/picture2_$m.xpm"
done
still_settings() {
    write_settings "[Screen Option]" "opBackColor=$BACK" "opBackColor2=1" "opSpeed=0" "opRandom=0" \
        "opRmusic=0" "[Bmp Data]" "$work/still.bmp" "[Midi Wave Data]"
}
# 90 twips a tick: both pictures are whole on the screen within half a
# second, a second and a half before the lanes cross.
moving_settings() {
    write_settings "[Screen Option]" "opBackColor=$BACK" "opBackColor2=1" "opSpeed=90" "opRandom=0" \
        "opRmusic=0" "[Bmp Data]" "$work/slide.bmp" "$work/slide.ico" "[Midi Wave Data]"
}

# shot NAME [ASIDE]: the root window into $work/NAME.ppm once it holds still
# (two pictures of it in a row the same), kept as a PNG in the artifacts
# folder unless ASIDE is given.
shot() {
    "$XPROBE" shot "$work/$1.ppm" && "$XPROBE" shot "$work/next.ppm" || fail "no picture of the screen"
    until cmp -s "$work/$1.ppm" "$work/next.ppm"; do
        mv "$work/next.ppm" "$work/$1.ppm" && "$XPROBE" shot "$work/next.ppm" || fail "no picture of the screen"
    done
    [ $# -gt 1 ] || convert "$work/$1.ppm" "$artifacts/show_scaled_$1.png"
}
# differing A B: the number of pixels in which images A and B differ
# (an error text where their sizes differ).
differing() { compare -metric AE "$1" "$2" null: 2>&1; }
same() { [ "$(differing "$1" "$2")" = 0 ]; }
# must_match WANT GOT NAME WHAT: GOT is WANT pixel for pixel; otherwise the
# difference goes to the artifacts folder as NAME and the test fails.
must_match() {
    same "$1" "$2" && return 0
    compare "$1" "$2" "$artifacts/show_scaled_$3_diff.png" 2>/dev/null
    fail "$4 differs in $(differing "$1" "$2") pixels (show_scaled_$3_diff.png)"
}
# crop IMAGE WxH+X+Y OUT
crop() { convert "$1" -crop "$2" +repage "$3"; }
doubled() { convert "$1" -scale 200% "$2"; }
# blank IMAGE X Y SIZE OUT: IMAGE with the square SIZE at X,Y in black.
blank() { convert "$1" -fill black -draw "rectangle $2,$3 $(($2 + $4 - 1)),$(($3 + $4 - 1))" "$5"; }
# pool_icon IMAGE X Y SCALE: the square of 32 x SCALE pixels at X,Y is an
# icon of the second pool over the background colour, each of its pixels a
# SCALE x SCALE square; prints the member.
pool_icon() {
    local size=$((32 * $4)) m
    crop "$1" "${size}x${size}+$2+$3" "$work/icon.png"
    for m in 0 1 2 3 4 5 6 7; do
        convert "$work/pool$m.png" -scale "$((100 * $4))%" "$work/want.png"
        same "$work/want.png" "$work/icon.png" && { echo "$m"; return 0; }
    done
    return 1
}

# catch_backdrop NAME X Y BOTTOM: "/s", with the pointer at X,Y, from a
# copy of the program whose windows module lies in a pipe: the start puts
# the backdrop up and waits for the module there. Once the backdrop is on
# the screen down to row BOTTOM, it is taken as NAME and the pipe gives an
# empty file: the module does not load, the program ends with status 1, and
# the backdrop goes.
catch_backdrop() {
    local copy="$work/copy"
    rm -rf "$copy" && mkdir -p "$copy/lib" && cp "$program" "$copy/" && mkfifo "$copy/lib/tsukimi3-windows.so"
    xdotool mousemove "$2" "$3"
    "$copy/$(basename "$program")" /s 2>"$log" &
    pid=$!
    wait_until 5 root_pixel_is 0 0 "$BASE" || fail "no backdrop in the background colour ($1)"
    wait_until 5 not_black_at 0 "$4" || fail "the backdrop does not reach row $4 ($1)"
    wait_until 5 cursor_hidden || fail "pointer visible over the backdrop ($1)"
    shot "$1"
    timeout 5 sh -c ": >'$copy/lib/tsukimi3-windows.so'" || fail "the program did not wait for its module ($1)"
    wait_exit "$pid" 5
    local rc=$?
    pid=
    [ $rc -eq 1 ] || fail "a module that does not load: status $rc ($1)"
    wait_until 2 root_pixel_is 0 0 "0 0 0" || fail "the backdrop stayed after the program ended ($1)"
}

# start_show X Y: "/s" with the pointer at X,Y; returns once the show's
# window covers the stage and has read the report of the pointer there.
start_show() {
    xdotool mousemove "$1" "$2"
    "$program" /s 2>"$log" &
    pid=$!
    win=$(wait_window "$pid") || fail "no window of $SCREEN_SIZE for /s"
    synced "$win" || fail "the show's window does not answer"
}
end_show() {
    xdotool key a
    show_ended_by "$pid" "$log" "the key A" || fail "a key did not end the show ($1)"
    pid=
}

# catch_still NAME ICON_Y: the still first frame, taken once the first
# icon is there.
catch_still() {
    wait_until 5 cursor_hidden || fail "pointer visible during the show ($1)"
    wait_until 5 not_gradient_at 8 "$2" || fail "no icon at 0,$2 ($1)"
    shot "$1"
}
not_black_at() { ! root_pixel_is "$1" "$2" "0 0 0"; }
not_gradient_at() { [ "$("$XPROBE" pixel "$1" "$2")" != "$("$XPROBE" pixel 300 "$2")" ]; }

# both_whole: catch_moving's boxes bmp and ico have the sizes want_bmp and
# want_ico, the bitmap's right edge left of the icon.
both_whole() {
    case "$bmp $ico" in "$want_bmp"*" $want_ico"*) ;; *) return 1 ;; esac
    local b=${bmp#*+} c=${ico#*+} w=${bmp%%x*}
    [ $((${b%%+*} + w)) -le "${c%%+*}" ]
}
# marked IMAGE R,G,B: the bounding box of the pixels in that colour, WxH+X+Y.
marked() { convert "$1" -fill black +opaque "rgb($2)" -format %@ info: 2>/dev/null; }

# catch_moving NAME SCALE: stops the show again and again until a picture
# of the screen holds the whole of both moving pictures (their frames whole
# at SCALE times their size) before the lanes cross (the bitmap, coming from
# the left, still left of the icon), then lets it go on; each picture's
# area equals its file pixel for pixel, each pixel a SCALE x SCALE square.
catch_moving() {
    local bmp ico i
    local want_bmp="$((48 * $2))x$((200 * $2))+" want_ico="$((32 * $2))x$((32 * $2))+"
    for i in $(seq 1 100); do
        kill -STOP "$pid"
        # Stopped: the screen holds still once the server has drawn what
        # the show sent before.
        shot "$1" aside
        kill -CONT "$pid"
        bmp=$(marked "$work/$1.ppm" 255,128,0)
        ico=$(marked "$work/$1.ppm" 128,0,255)
        both_whole && break
    done
    both_whole || fail "the bitmap (last at $bmp) and the icon (at $ico) were never whole on the screen at scale $2 ($1)"
    convert "$work/$1.ppm" "$artifacts/show_scaled_$1.png"
    echo "$1: bitmap at $bmp, icon at $ico (picture $i of the screen)"
    convert "$work/slide.bmp" -scale "$((100 * $2))%" "$work/want.png"
    crop "$work/$1.ppm" "$bmp" "$work/got.png"
    must_match "$work/want.png" "$work/got.png" "$1_bitmap" "the bitmap at scale $2 from its file ($1)"
    convert "$work/slide_on_back.png" -scale "$((100 * $2))%" "$work/want.png"
    crop "$work/$1.ppm" "$ico" "$work/got.png"
    must_match "$work/want.png" "$work/got.png" "$1_icon" "the icon file at scale $2 from its file ($1)"
}

# 1. Unscaled on 640 x 360: the references.
SCREEN_SIZE=640x360
start_xvfb $SCREEN_SIZE
still_settings
catch_backdrop backdrop_1 600 300 359
start_show 600 300
catch_still still_1 170
member=$(pool_icon "$work/still_1.ppm" 0 164 1) || fail "no icon of the pool at 0,164 in the unscaled frame"
blank "$work/still_1.ppm" 0 164 32 "$work/still_1_rest.png"
blank "$work/backdrop_1.ppm" 0 164 32 "$work/backdrop_1_rest.png"
must_match "$work/backdrop_1_rest.png" "$work/still_1_rest.png" backdrop_1 "the unscaled frame from its backdrop"
[ "$(convert "$work/still_1.ppm" -format '%[pixel:p{600,0}] %[pixel:p{600,359}]' info:)" = \
    "srgb(${BASE// /,}) srgb(${BOTTOM// /,})" ] || fail "the unscaled gradient does not run from $BASE to $BOTTOM"
end_show "unscaled still frame"
echo "unscaled: backdrop and first frame with icon $member at 0,164"
moving_settings
start_show 600 300
catch_moving moving_1 1
end_show "unscaled moving frame"
stop_xvfb
doubled "$work/backdrop_1.ppm" "$work/backdrop_2x.png"
doubled "$work/still_1_rest.png" "$work/still_2x_rest.png"

# at_scale_2 WHAT SHOT ORIGIN NAME: the 1280 x 720 area of SHOT at ORIGIN
# (+X+Y) is the unscaled frame doubled, the icon at 0,328 (64 x 64) apart, which
# is an icon of the pool doubled.
at_scale_2() {
    crop "$2" "1280x720$3" "$work/area.png"
    pool_icon "$work/area.png" 0 328 2 >/dev/null || fail "no icon of the pool, doubled, at 0,328 ($1)"
    blank "$work/area.png" 0 328 64 "$work/area_rest.png"
    must_match "$work/still_2x_rest.png" "$work/area_rest.png" "$4" "$1 from the unscaled frame doubled"
}

# 1. QT_SCALE_FACTOR=2 on 1280 x 720.
SCREEN_SIZE=1280x720
start_xvfb $SCREEN_SIZE
export QT_SCALE_FACTOR=2
still_settings
catch_backdrop backdrop_2 1200 600 719
crop "$work/backdrop_2.ppm" 1280x720+0+0 "$work/got.png"
must_match "$work/backdrop_2x.png" "$work/got.png" backdrop_2 "the backdrop at scale 2 from the unscaled one doubled"
start_show 1200 600
catch_still still_2 340
at_scale_2 "the first frame at scale 2" "$work/still_2.ppm" +0+0 still_2
end_show "the still frame at scale 2"
moving_settings
start_show 1200 600
catch_moving moving_2 2
end_show "the moving frame at scale 2"
echo "QT_SCALE_FACTOR=2: backdrop, first frame and moving pictures doubled: ok"

# 2. Input at scale 2: positions in logical pixels, 15 twips each.
still_settings
start_show 400 400
xdotool mousemove 560 400
synced "$win" 560 400 || fail "a move keeping Y ended the show at scale 2"
xdotool mousemove 400 560
synced "$win" 400 560 || fail "a move keeping X ended the show at scale 2"
xdotool mousemove 560 560
show_ended_by "$pid" "$log" "a move to 4200,4200 twips" || fail "a move changing X and Y did not end the show at scale 2"
pid=
echo "input at scale 2: ok"
unset QT_SCALE_FACTOR
stop_xvfb

# 3. Two monitors: the primary at scale 2, the other at 1.
start_xvfb 1920x720
xrandr --setmonitor LEFT 1280/338x720/190+0+0 screen >/dev/null || fail "xrandr --setmonitor LEFT"
xrandr --setmonitor RIGHT 640/169x480/127+1280+0 none >/dev/null || fail "xrandr --setmonitor RIGHT"
export QT_SCREEN_SCALE_FACTORS="LEFT=2;RIGHT=1"
# other_covered NAME SHOT: the other monitor is all in the background colour.
other_covered() {
    crop "$2" 640x480+1280+0 "$work/other.png"
    [ "$(convert "$work/other.png" -format '%k %[pixel:p{0,0}]' info:)" = "1 srgb(${BASE// /,})" ] ||
        fail "the other monitor is not all in the background colour ($1)"
}
still_settings
catch_backdrop backdrop_two 1600 200 719
crop "$work/backdrop_two.ppm" 1280x720+0+0 "$work/got.png"
must_match "$work/backdrop_2x.png" "$work/got.png" backdrop_two \
    "the backdrop on the primary monitor at scale 2 from the unscaled one doubled"
other_covered "the backdrop" "$work/backdrop_two.ppm"
SCREEN_SIZE=1280x720
start_show 1600 200
catch_still still_two 340
at_scale_2 "the primary monitor at scale 2" "$work/still_two.ppm" +0+0 still_two
other_covered "the show" "$work/still_two.ppm"
# The pointer rule over the other monitor at its own scale: the first
# report (the cover coming under the pointer at 1600,200) is only recorded,
# and moves that keep its X or its Y leave the show running.
xdotool mousemove 1700 200
synced "$win" 1700 200 || fail "a move keeping Y over the other monitor ended the show"
xdotool mousemove 1600 300
synced "$win" 1600 300 || fail "a move keeping X over the other monitor ended the show"
end_show "two monitors at scales 2 and 1"
echo "two monitors at scales 2 and 1: ok"
