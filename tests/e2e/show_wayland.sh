#!/bin/bash
# The show under a Wayland compositor (a headless sway with two outputs),
# as a native Wayland client or through Xwayland (the last argument: wayland
# or xcb). With another program's window open and holding the keyboard,
# "/s" covers both outputs in the background colour, above that window,
# with the pointer hidden over both; moves along the first row and column
# leave it running, and a key ends it, also from a keyboard that has just
# come. The report made when the show appears counts as the first move; a
# real move ends it, on either output. After the pointer has crossed onto
# the second output, a key still ends it. A click on a slide picture ends
# it. A message box for a piece that cannot be played comes up above the
# running show, is answered from the keyboard (over layer surfaces also by
# a click on its OK button, the moves before it ending nothing), and the
# show goes on. A
# second start while it runs ends at once. Started with the focus on the
# second output, the show is still on the first and a key ends it. On an
# output at scale 2 the show covers it all. An output that goes and comes
# back during the show is covered again. On the show's own surfaces, their
# first frame, up before the show's load, is the show's (a column of a
# gradient), the show takes those surfaces over, and a key pressed before
# its load ends it.
#
# A native client takes the surfaces that the last argument names
# (TSUKIMI3_WAYLAND_SHELL): layer, its own layer surfaces, which sway
# lists as no window; toplevel, its own full-screen toplevels, one a
# output, named as the desktop entry and the caption; on both the message
# box a panel of the show's own above them; or qt, Qt's full-screen
# windows. The show names the path it took.
#
# Input that must not end the show is followed by input that must, and the
# show names the input that ended it: that tells the two apart.
set -u
program=$(realpath "$1")
WLINPUT=$(realpath "$2")
music=$3
artifacts=$4
platform=$5
XPROBE=$6
shell=${7:-qt}
[ "$platform" = xcb ] && shell=x11
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/wayland_lib.sh"
require_sway wtype
trap 'for p in ${show:-} ${other:-}; do kill $p 2>/dev/null; done; stop_sway' EXIT

start_sway
program=$(user_readable "$program")
music=$(user_readable "$music")
XPROBE=$(user_readable "$XPROBE")
[ "$platform" = xcb ] && use_xwayland
GREEN="0 255 0"
export QT_LOGGING_RULES="$SHOW_END_RULES;tsukimi3.show.surfaces.info=true"
# The artifacts' names, and the failures': the platform, and the surfaces.
case $shell in
x11) run=$platform surfaces="x11" ;;
layer) run=${platform}_layer surfaces="layer shell" ;;
toplevel) run=${platform}_toplevel surfaces="xdg toplevel" ;;
*) run=$platform surfaces="qt toplevel" ;;
esac
# own: the show's own client, whose message box is a panel above the show.
own=0
case $shell in layer | toplevel) own=1 ;; esac
shows=0

# The show on the path asked for (the library's start_show, with
# TSUKIMI3_WAYLAND_SHELL): the show names it, and layer surfaces are no
# windows, nothing of the show's in the compositor's tree.
export TSUKIMI3_WAYLAND_SHELL=$shell
start_show_on_path() {
    start_show "$@"
    grep -qx "tsukimi3.show.surfaces: show surfaces: $surfaces" "$log" ||
        { cat "$log" >&2; fail "$run: the show did not take the surfaces of $surfaces"; }
    if [ "$shell" = layer ] && sway_windows | awk -v pid="$show" '$1 == pid' | grep -q .; then
        sway_windows >&2
        fail "$run: the show's surfaces are listed as windows"
    fi
    [ "$shell" = toplevel ] && own_toplevels
    [ "$own" = 0 ] || no_gl_mapped "$show" || fail "$run: the show mapped $(gl_mapped "$show")"
}
# own_toplevels: the show's own toplevels, one full screen on each output,
# titled with the caption, and the app_id the desktop entry's id.
own_toplevels() {
    local lines
    lines=$(sway_windows | awk -v pid="$show" '$1 == pid')
    [ "$(echo "$lines" | awk '$3 == 1 && $9 == "ほしぞらｽｸﾘｰﾝｾｰﾊﾞｰ"' | wc -l)" = 2 ] ||
        { echo "$lines" >&2; fail "$run: the show has not one full-screen toplevel on each output"; }
    echo "$lines" | awk -v w="$OUT1_W" '$5 == 0 && $6 == 0' | grep -q . &&
        echo "$lines" | awk -v w="$OUT1_W" '$5 == w && $6 == 0' | grep -q . ||
        { echo "$lines" >&2; fail "$run: the show's toplevels are not on their outputs"; }
    as_user swaymsg -t get_tree | grep -q '"app_id": "io.github.tsukimi3.tsukimi3"' ||
        fail "$run: the show's toplevels do not carry the desktop entry's id"
}

# Green background (00BBGGRR), no gradient, nothing moving, no music.
plain_show() {
    write_settings "[Screen Option]" "opBackColor=65280" "opBackColor2=0" "opSpeed=0" "opRmusic=0" \
        "[Bmp Data]" "[Midi Wave Data]"
    chown -R "$E2E_UID" "$W_HOME"
}

# 1. Another window open and holding the keyboard: the settings dialog of
# a copy of the program with a runtime folder of its own (the same one would
# keep "/s" from starting), a native Wayland window as most are on a Wayland
# desktop.
plain_show
mkdir -p "$W_RUN/other" && chown "$E2E_UID" "$W_RUN/other" && chmod 700 "$W_RUN/other"
spawn_as_user other "$W_DIR/other.log" env XDG_RUNTIME_DIR="$W_RUN/other" \
    WAYLAND_DISPLAY="$W_RUN/$W_WAYLAND" QT_QPA_PLATFORM=wayland SDL_AUDIODRIVER=dummy "$program" /c
dialog=$(wait_title "Screen Saver の設定") || fail "$platform: the other window did not open"
read -r _ focused _ _ dx dy dw dh _ <<<"$dialog"
[ "$focused" = 1 ] || fail "$platform: the other window does not have the focus"
[ "$dx" -lt "$OUT1_W" ] || fail "$platform: the other window is not on the first output"
dialog_spots="$OUT1,$((dx + dw / 2)),$((dy + dh / 2)) $OUT1,$((dx + 5)),$((dy + 5))"
start_show_on_path
shot $OUT1 "$artifacts/wayland_${run}_output1.png"
shot $OUT2 "$artifacts/wayland_${run}_output2.png"
# Every corner of both outputs and the middle of the other window: green.
for p in $OUT1,0,0 $OUT1,1279,0 $OUT1,0,719 $OUT1,1279,719 $dialog_spots $OUT2,0,0 $OUT2,1023,0 $OUT2,0,767 \
    $OUT2,1023,767 $OUT2,512,384; do
    IFS=, read -r o x y <<<"$p"
    set -- "$o" "$x" "$y"
    [ "$(output_pixel "$1" "$2" "$3")" = "$GREEN" ] || fail "$platform: $1 at $2,$3 is $(output_pixel "$1" "$2" "$3"), not covered"
done
pointer_hidden 200 200 || fail "$platform: the pointer shows over the first output"
pointer_move 200 400
taken 200 400 || fail "$platform: a move along the first column ended the show"
pointer_move 400 200
taken 400 200 || fail "$platform: a move along the first row ended the show"
# The key from a keyboard that the compositor announces anew, as when one is
# plugged in or wakes: wtype brings a device of its own for each call, and
# sway hands the keyboard again to the window it manages as focused.
as_user wtype -k Shift_L || fail "wtype -k Shift_L"
ended_by "Shift from a keyboard announced anew" "the key Shift"
# The other window's program still runs: once the show's windows are gone,
# its キャンセル (at 7320,720 of the window, 1815 x 495 twips) ends it.
uncovered() { [ "$(output_pixel $OUT1 $((dx + dw / 2)) $((dy + dh / 2)))" != "$GREEN" ]; }
wait_until 5 uncovered || fail "$platform: the show's windows stayed over the other window"
pointer_move $((dx + (7320 + 1815 / 2) / 15)) $((dy + (720 + 495 / 2) / 15))
pointer_click
wait_exit "$other" 5
rc=$?
other=
[ $rc -eq 0 ] || fail "$platform: the other window's program ended with the show (キャンセル: status $rc)"

# 2. A second start while the show runs ends at once with no window and
# leaves the show as it was; then the appearance report, and a real move on
# the first output.
start_show_on_path
windows_before=$(sway_windows | wc -l)
for arg in /s /c; do
    spawn_as_user second "$W_DIR/second.log" env QT_QPA_PLATFORM="$platform" SDL_AUDIODRIVER=dummy "$program" $arg
    wait_exit "$second" 5
    rc=$?
    [ $rc -eq 0 ] || fail "$platform: a second start with $arg: status $rc, not an end at once"
done
[ "$(sway_windows | wc -l)" = "$windows_before" ] || fail "$platform: a second start opened a window"
[ "$(output_pixel $OUT1 640 360)" = "$GREEN" ] || fail "$platform: a second start uncovered the first output"
pointer_move 260 200
taken 260 200 || fail "$platform: a move keeping Y ended the show"
pointer_move 200 260
taken 200 260 || fail "$platform: a move keeping X ended the show"
pointer_move 260 260
ended_by "a real move (or a second start before it)" "a move to 3900,3900 twips"

# 3. Along the first row onto the second output, the pointer hidden there
# too; then a key there, and in another run a real move there.
for end in key move; do
    start_show_on_path
    pointer_move $((OUT1_W + 400)) 200
    taken $((OUT1_W + 400)) 200 ||
        fail "$platform: a move along the first row onto the second output ended the show"
    pointer_hidden $((OUT1_W + 400)) 200 || fail "$platform: the pointer shows over the second output"
    if [ $end = key ]; then
        key a
        ended_by "a key after the pointer crossed onto the second output" "the key A|a key on a cover"
    else
        pointer_move $((OUT1_W + 400)) 500
        ended_by "a real move on the second output" "a move to [0-9]+,7500 twips"
    fi
done

# 4. A click on a slide picture: a red picture slides in; the pointer jumps
# onto it (a move over a picture does not count), then clicks.
convert -size 300x240 xc:red "BMP3:$W_HOME/red.bmp"
write_settings "[Screen Option]" "opBackColor=65280" "opBackColor2=0" "opSpeed=60" "opRmusic=0" \
    "[Bmp Data]" "$W_HOME/red.bmp" "[Midi Wave Data]"
chown -R "$E2E_UID" "$W_HOME"
start_show_on_path
found=
for _ in $(seq 1 100); do
    # The first lane's picture comes in from the left, the second's from the
    # right: the red area in the left half, once it is wholly in view.
    box=$(as_user grim -g "0,0 640x$OUT1_H" -t ppm - |
        convert ppm:- -fill black +opaque red -trim -format '%w %h %X %Y' info: 2>/dev/null)
    read -r w h x y <<<"$box"
    if [ "${w:-0}" -ge 300 ] && [ "${h:-0}" -ge 200 ]; then
        found="$((${x#+} + 150)) $((${y#+} + h / 2))"
        break
    fi
    sleep 0.1
done
[ -n "$found" ] || fail "$platform: the picture never came into view"
pointer_move $found
taken $found || fail "$platform: a move onto the picture ended the show"
pointer_click
ended_by "a click on the picture (or the move onto it)" "a click on picdisplay2?"

# 5. A message box over the running show: the chime plays, the next piece
# cannot be opened; its box comes up above the show and Return answers it.
write_settings "[Screen Option]" "opBackColor=65280" "opBackColor2=0" "opSpeed=0" "opRmusic=1" "[Bmp Data]" \
    "[Midi Wave Data]" "$music/CHIME.WAV" "$W_HOME/gone.mid"
chown -R "$E2E_UID" "$W_HOME"
# Through Xwayland the box bypasses the compositor like the show's windows
# (it would stay below them otherwise): the X server knows where it is.
# Over layer surfaces it is a panel of the show's own, listed as no window,
# centred on the first output: where the output is not the show's.
box_geometry() {
    if [ "$own" = 1 ]; then
        [ "$(output_pixel $OUT1 $((OUT1_W / 2)) $((OUT1_H / 2)))" != "$GREEN" ] || return 1
        # Each way from the middle to the first green pixel.
        as_user grim -o $OUT1 -t ppm - | python3 -c '
import sys
data = sys.stdin.buffer.read()
parts = data.split(maxsplit=4)
w, h = int(parts[1]), int(parts[2])
px = parts[4]
green = lambda x, y: px[3 * (y * w + x):3 * (y * w + x) + 3] == bytes((0, 255, 0))
cx, cy = w // 2, h // 2
l = cx
while l > 0 and not green(l - 1, cy): l -= 1
r = cx
while r < w - 1 and not green(r + 1, cy): r += 1
t = cy
while t > 0 and not green(cx, t - 1): t -= 1
b = cy
while b < h - 1 and not green(cx, b + 1): b += 1
print(l, t, r - l + 1, b - t + 1)'
    elif [ "$platform" = xcb ]; then
        w=$(as_user xdotool search --onlyvisible --name "^ほしぞらｽｸﾘｰﾝｾｰﾊﾞｰ\$" 2>/dev/null | head -1)
        [ -n "$w" ] || return 1
        # The box may go between the search and this question.
        geometry=$(as_user xdotool getwindowgeometry --shell "$w" 2>/dev/null)
        case "$geometry" in *WIDTH=*) ;; *) return 1 ;; esac
        eval "$geometry"
        echo "$X $Y $WIDTH $HEIGHT"
    else
        line=$(sway_windows "ほしぞらｽｸﾘｰﾝｾｰﾊﾞｰ" | awk '$4 == 1' | head -1)
        [ -n "$line" ] || return 1
        read -r _ _ _ _ x y w h _ <<<"$line"
        echo "$x $y $w $h"
    fi
}
# box_up: the box is up, its geometry in box. box_gone: it is not.
box_up() { box=$(box_geometry); }
box_gone() { ! box_geometry >/dev/null; }
# box_middle_green: the first output shows the show's green at the box's middle.
box_middle_green() { [ "$(output_pixel $OUT1 $((bx + bw / 2)) $((by + bh / 2)))" = "$GREEN" ]; }
box_middle_shown() { ! box_middle_green; }
start_show_on_path
wait_until 10 box_up || fail "$run: no message box over the show"
if [ "$own" = 1 ] && [ "$(sway_windows "ほしぞらｽｸﾘｰﾝｾｰﾊﾞｰ" | awk -v pid="$show" '$1 != pid' | wc -l)" != 0 ]; then
    fail "$run: the message box is a window, below the show"
fi
read -r bx by bw bh <<<"$box"
[ "$bx" -lt "$OUT1_W" ] || fail "$platform: the message box is not on the first output"
# The box's middle shows the box, not the show's green.
wait_until 5 box_middle_shown
shot $OUT1 "$artifacts/wayland_${run}_box.png"
box_middle_green && fail "$platform: the message box is not above the show"
key Return
wait_until 5 box_gone || fail "$platform: Return did not answer the message box"
wait_pixel $OUT1 $((bx + bw / 2)) $((by + bh / 2)) "$GREEN" || fail "$platform: the show is not back where the box was"
taken || fail "$platform: the show ended with the message box"
key a
ended_by "a key after the message box (or the box, or Return)" "the key A"
# Over the show's own surfaces the box is answered by the pointer too: moves
# over the show while it is up do not end the show, a click on its OK button
# (at the box's lower right) answers it, and the show goes on.
if [ "$own" = 1 ]; then
    start_show_on_path
    wait_until 10 box_up || fail "$run: no message box over the show the second time"
    read -r bx by bw bh <<<"$box"
    pointer_move 300 300
    pointer_move $((bx + bw - 51)) $((by + bh - 23))
    pointer_click
    wait_until 5 box_middle_green || fail "$run: a click on OK did not answer the message box"
    key a
    ended_by "a key after the box was answered by a click (or the moves, or the click)" "the key A"
fi
# 6. Started while the second output has the focus (the pointer there): the
# show is still on the first output, the cover on the second, and a key
# ends it.
start_show_on_path $((OUT1_W + 500)) 300
shot $OUT1 "$artifacts/wayland_${run}_from_second_1.png"
# The stage, not a cover, is on the first output: its icons are there.
[ "$(as_user grim -o $OUT1 -t ppm - | convert ppm:- -format %k info:)" -gt 1 ] ||
    fail "$platform: started from the second output, the first output has no show on it"
# The pointer, still at 300 of the second output, is hidden there too.
[ "$(as_user grim -o $OUT2 -t ppm - | convert ppm:- -format %k info:)" = 1 ] ||
    fail "$platform: started from the second output, the second output shows more than a cover"
key Shift_L
ended_by "a key, started from the second output" "the key Shift|a key on a cover"
# 7. A native client on the first output at scale 2 (640 x 360 of the
# layout): the show still covers all of it, and a key ends it.
if [ "$platform" = wayland ]; then
    plain_show
    as_user swaymsg -q output $OUT1 scale 2 || fail "swaymsg output $OUT1 scale 2"
    pointer_move 200 200
    shows=$((shows + 1))
    log="$W_DIR/show$shows.log"
    spawn_as_user show "$log" env QT_QPA_PLATFORM="$platform" SDL_AUDIODRIVER=dummy "$program" /s
    for p in 0,0 639,0 0,359 639,359; do
        IFS=, read -r x y <<<"$p"
        wait_pixel $OUT1 "$x" "$y" "$GREEN" ||
            { cat "$log" >&2; fail "$run: at scale 2, $x,$y of the first output is not covered"; }
    done
    shot $OUT1 "$artifacts/wayland_${run}_scale2.png"
    key a
    ended_by "a key at scale 2" "the key A"
fi
# 8. A native client while the second output goes and comes back: the show
# goes on over the first, covers the second again once it is back, and a
# key ends it.
if [ "$platform" = wayland ]; then
    as_user swaymsg -q output $OUT1 scale 1 || fail "swaymsg output $OUT1 scale 1"
    start_show_on_path
    as_user swaymsg -q output $OUT2 disable || fail "swaymsg output $OUT2 disable"
    taken || fail "$run: the show ended as the second output went"
    [ "$(output_pixel $OUT1 1270 710)" = "$GREEN" ] || fail "$run: the first output uncovered as the second went"
    as_user swaymsg -q output $OUT2 enable || fail "swaymsg output $OUT2 enable"
    wait_pixel $OUT2 1014 758 "$GREEN" && wait_pixel $OUT2 0 0 "$GREEN" ||
        fail "$run: the second output is not covered again once it is back"
    key a
    ended_by "a key after the second output went and came back" "the key A|a key on a cover"
fi
# 9. The show's own client puts its surfaces up before the windows module
# has loaded the show: their first frame is the show's own (a white
# gradient, a column of it read while the show is held before its load,
# the same as once it runs), the show takes those surfaces over rather
# than making others, and a key pressed before its load ends it.
if [ "$own" = 1 ]; then
    write_settings "[Screen Option]" "opBackColor=16777215" "opBackColor2=1" "opSpeed=0" "opRmusic=0" \
        "[Bmp Data]" "[Midi Wave Data]"
    chown -R "$E2E_UID" "$W_HOME"
    column() { as_user grim -g "$(output_x $OUT1 "$1"),0 1x$OUT1_H" -t ppm - | tail -c $((OUT1_H * 3)) | od -An -v -tu1 |
        tr -s ' ' '\n' | grep . | paste -d' ' - - -; }
    early_rules="$QT_LOGGING_RULES;tsukimi3.wayland.info=true"
    # early_show: the show started and stopped (SIGSTOP) once its surfaces
    # are up and before it has taken them over; false where the stop came
    # too late.
    early_show() {
        shows=$((shows + 1))
        log="$W_DIR/show$shows.log"
        spawn_as_user show "$log" env QT_QPA_PLATFORM=wayland SDL_AUDIODRIVER=dummy \
            QT_LOGGING_RULES="$early_rules" "$program" /s
        # The log followed as it is written: the stop must come within the
        # few milliseconds of Qt's start.
        grep -q -m1 "surfaces up before the show's load" < <(timeout 10 tail --pid="$show" -n +1 -f "$log") ||
            { cat "$log" >&2; fail "$run: no surfaces before the show's load"; }
        kill -STOP "$show"
        ! grep -q "took over the surfaces" "$log"
    }
    held=0
    for _ in 1 2 3 4 5; do
        if early_show; then
            held=1
            break
        fi
        kill -CONT "$show"
        key a
        ended_by "a key" "the key A"
    done
    [ "$held" = 1 ] || fail "$run: the show was never held before its load"
    wait_pixel $OUT1 640 2 "255 255 255" || fail "$run: the stage does not show before the show's load"
    before=$(column 640)
    [ "$(echo "$before" | wc -l)" = "$OUT1_H" ] || fail "$run: no column read"
    [ "$(echo "$before" | sed -n 1p)" = "255 255 255" ] && [ "$(echo "$before" | sort -u | wc -l)" -gt 10 ] ||
        { echo "$before" | uniq -c >&2; fail "$run: before the show's load the stage is not its gradient"; }
    key a
    kill -CONT "$show"
    ended_by "a key pressed before the show's load" "the key A"
    [ "$(grep -c "^tsukimi3.wayland: stage on" "$log")" = 1 ] && grep -q "took over the surfaces" "$log" ||
        { cat "$log" >&2; fail "$run: the show did not take over the surfaces that stood before it"; }
    # Once the show runs, the same column.
    shows=$((shows + 1))
    log="$W_DIR/show$shows.log"
    spawn_as_user show "$log" env QT_QPA_PLATFORM=wayland SDL_AUDIODRIVER=dummy \
        QT_LOGGING_RULES="$early_rules" "$program" /s
    wait_until 10 grep -q "the show's content on the surfaces that stood before it" "$log" ||
        { cat "$log" >&2; fail "$run: the show did not take over its surfaces"; }
    after=$(column 640)
    [ "$before" = "$after" ] || {
        diff <(echo "$before") <(echo "$after") | head >&2
        fail "$run: the first frame before the show's load is not the show's"
    }
    key a
    ended_by "a key" "the key A"
fi
echo "show on Wayland ($platform): ok"
