#!/bin/bash
# The show under a headless sway with two outputs, on the path that
# TSUKIMI3_WAYLAND_SHELL (the last argument: layer, toplevel or qt) asks for:
#  1. a terminal made full screen before the show: none of its pixels show
#     while the show runs, a key (from the keyboard that is there all
#     along) ends the show, and the terminal shows again (not full screen:
#     sway lets one window of a workspace be full screen, and the show's
#     full-screen toplevels (the show's own or Qt's) end the terminal's; on
#     layer surfaces the terminal stays full screen);
#  2. a key from a keyboard that the compositor announces during the show
#     ends it;
#  3. an output added during the show is covered in the show's background
#     within a second, and a key still ends the show.
# Toplevels (the show's own, one on each output, or Qt's) are windows of
# the compositor's tree; layer surfaces are not. On its own surfaces the
# show maps no EGL, GL driver or Qt Wayland plugin.
set -u
program=$(realpath "$1")
WLINPUT=$(realpath "$2")
artifacts=$3
shell=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/wayland_lib.sh"
require_sway foot wtype
trap 'set +e; for p in ${show:-} ${term:-}; do kill $p 2>/dev/null; done; stop_sway' EXIT

# The output that the compositor adds on request gets the wallpaper too.
OUT3=HEADLESS-3
start_sway "output $OUT3 bg #204060 solid_color"
program=$(user_readable "$program")
GREEN="0 255 0"
# The terminal's background, a colour that the show never draws (its icons
# keep to the sixteen colours of old displays): whatever shows it is the
# terminal.
TERM_COLOUR=5a3c1e
export QT_LOGGING_RULES=$SHOW_END_RULES
write_settings "[Screen Option]" "opBackColor=65280" "opBackColor2=0" "opSpeed=0" "opRmusic=0" "[Bmp Data]" \
    "[Midi Wave Data]"
mkdir -p "$W_HOME/config/foot"
printf '[colors]\nbackground=%s\n' "$TERM_COLOUR" >"$W_HOME/config/foot/foot.ini"
chown -R "$E2E_UID:$E2E_GID" "$W_HOME"
# The shared start_show and ended_by: the show a native client, on the
# path asked for.
platform=wayland
export TSUKIMI3_WAYLAND_SHELL=$shell
shows=0

# shell_show: the show started (start_show) on the path asked for.
shell_show() {
    start_show
    windows=$(sway_windows | awk -v p="$show" '$1 == p' | wc -l)
    case $shell in
    layer) [ "$windows" = 0 ] || fail "$shell: the show's layer surfaces are among the compositor's windows" ;;
    toplevel) [ "$windows" = 2 ] || fail "$shell: $windows toplevels of the show's, not one on each output" ;;
    *) [ "$windows" -gt 0 ] || fail "$shell: the show's Qt toplevels are not among the compositor's windows" ;;
    esac
    # Nothing the show draws on its own surfaces uses GL, and no window of
    # Qt's is made. (Qt's toplevels load EGL, to learn whether Qt may draw
    # their frames.)
    if [ "$shell" != qt ] && ! no_gl_mapped "$show"; then
        fail "$shell: the show mapped $(gl_mapped "$show" | paste -sd' ')"
    fi
}

# terminal_pixels OUTPUT: how many of the output's pixels have the
# terminal's background.
terminal_pixels() {
    as_user grim -o "$1" -t ppm - | convert ppm:- -alpha off -fill black +opaque "#$TERM_COLOUR" \
        -fill white -opaque "#$TERM_COLOUR" -colorspace gray -format '%[fx:int(mean * w * h + 0.5)]' info:
}

# terminal_state: "full screen (1/0) visible (1/0)" of the terminal's window.
terminal_state() {
    as_user swaymsg -t get_tree | python3 -c '
import json, sys
def walk(n):
    if n.get("app_id") == "foot":
        print(int(n["fullscreen_mode"] == 1), int(bool(n.get("visible"))))
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))'
}
terminal_full_screen() { [ "$(terminal_state)" = "1 1" ]; }

# 1. The terminal, full screen on the first output, behind the show.
spawn_as_user term "$W_DIR/foot.log" foot sleep 3600
wait_until 10 eval '[ -n "$(terminal_state)" ]' || { cat "$W_DIR/foot.log" >&2; fail "the terminal did not open"; }
as_user swaymsg '[app_id=foot] fullscreen enable' >/dev/null || fail "swaymsg fullscreen enable"
wait_until 5 terminal_full_screen || fail "the terminal is not full screen: $(terminal_state)"
wait_until 5 eval '[ "$(terminal_pixels $OUT1)" -gt $((OUT1_W * OUT1_H / 2)) ]' ||
    fail "the full-screen terminal does not show on the first output"
shell_show
shot $OUT1 "$artifacts/wayland_${shell}_over_terminal.png"
for out in $OUT1 $OUT2; do
    seen=$(terminal_pixels $out)
    [ "$seen" = 0 ] || fail "$shell: $seen pixels of the terminal show on $out during the show"
done
key a
ended_by "a key over the full-screen terminal" "the key A"
wait_until 2 eval '[ "$(terminal_pixels $OUT1)" -gt $((OUT1_W * OUT1_H / 2)) ]' ||
    fail "$shell: after the show the terminal does not show on the first output"
# Above the layer shell's overlay no window's state changes: the terminal
# is still full screen.
if [ "$shell" = layer ]; then
    terminal_full_screen || fail "$shell: after the show the terminal is no longer full screen: $(terminal_state)"
fi
kill "$term"
wait "$term" 2>/dev/null
term=

# 2. A keyboard that comes during the show: wtype brings a device of its own.
shell_show
as_user wtype -k Shift_L || fail "wtype -k Shift_L"
ended_by "Shift from a keyboard announced during the show" "the key Shift"

# 3. An output added while the show runs: a screenshot of it, taken within
# a second of its coming, is wholly in the show's background.
shell_show
as_user swaymsg create_output >/dev/null || fail "swaymsg create_output"
added=$(date +%s%N)
since_added() { echo $((($(date +%s%N) - added) / 1000000)); }
took=
while [ "$(since_added)" -lt 1000 ]; do
    if as_user grim -o $OUT3 -t ppm "$W_HOME/added.ppm" 2>/dev/null; then
        taken_at=$(since_added)
        [ "$taken_at" -le 1000 ] || break
        if [ "$(convert "$W_HOME/added.ppm" -format '%k %[pixel:p{0,0}]' info:)" = "1 srgb(0,255,0)" ]; then
            took=$taken_at
            break
        fi
    fi
    sleep 0.05
done
convert "$W_HOME/added.ppm" "$artifacts/wayland_${shell}_added_output.png" 2>/dev/null
[ -n "$took" ] || fail "$shell: the added output $OUT3 is not covered within 1 s of its coming"
key a
ended_by "a key after an output was added" "the key A|a key on a cover"
echo "show on Wayland, $shell path: ok (the added output covered ${took} ms after it came)"
