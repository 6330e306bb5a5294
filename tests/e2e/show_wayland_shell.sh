#!/bin/bash
# The show under a headless sway with two outputs, on the path that
# TSUKIMI3_WAYLAND_SHELL (the last argument: layer or toplevel) asks for:
#  1. a terminal made full screen before the show: none of its pixels show
#     while the show runs, a key (from the keyboard that is there all
#     along) ends the show, and the terminal shows again (not full screen:
#     sway lets one window of a workspace be full screen, and the show's
#     own full-screen toplevels end the terminal's);
#  2. a key from a keyboard that the compositor announces during the show
#     ends it.
# Qt's toplevels are windows of the compositor's tree.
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

start_sway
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
shows=0

# start_show: "/s" on the path asked for, its standard error in a log of its
# own; returns once both outputs are covered in green.
start_show() {
    shows=$((shows + 1))
    log="$W_DIR/show$shows.log"
    spawn_as_user show "$log" env QT_QPA_PLATFORM=wayland SDL_AUDIODRIVER=dummy TSUKIMI3_WAYLAND_SHELL="$shell" \
        "$program" /s
    wait_pixel $OUT1 640 360 "$GREEN" && wait_pixel $OUT2 512 384 "$GREEN" || {
        cat "$log" >&2
        fail "$shell: the show does not cover both outputs"
    }
    windows=$(sway_windows | awk -v p="$show" '$1 == p' | wc -l)
    [ "$windows" -gt 0 ] || fail "$shell: the show's Qt toplevels are not among the compositor's windows"
}

ended_by() {
    show_ended_by "$show" "$log" "$2" || { cat "$log" >&2; fail "$shell: $1 did not end the show"; }
    show=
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
pointer_move 200 200
spawn_as_user term "$W_DIR/foot.log" foot sleep 3600
wait_until 10 eval '[ -n "$(terminal_state)" ]' || { cat "$W_DIR/foot.log" >&2; fail "the terminal did not open"; }
as_user swaymsg '[app_id=foot] fullscreen enable' >/dev/null || fail "swaymsg fullscreen enable"
wait_until 5 terminal_full_screen || fail "the terminal is not full screen: $(terminal_state)"
wait_until 5 eval '[ "$(terminal_pixels $OUT1)" -gt $((OUT1_W * OUT1_H / 2)) ]' ||
    fail "the full-screen terminal does not show on the first output"
start_show
shot $OUT1 "$artifacts/wayland_${shell}_over_terminal.png"
for out in $OUT1 $OUT2; do
    seen=$(terminal_pixels $out)
    [ "$seen" = 0 ] || fail "$shell: $seen pixels of the terminal show on $out during the show"
done
key a
ended_by "a key over the full-screen terminal" "the key A"
wait_until 2 eval '[ "$(terminal_pixels $OUT1)" -gt $((OUT1_W * OUT1_H / 2)) ]' ||
    fail "$shell: after the show the terminal does not show on the first output"
kill "$term"
wait "$term" 2>/dev/null
term=

# 2. A keyboard that comes during the show: wtype brings a device of its own.
start_show
as_user wtype -k Shift_L || fail "wtype -k Shift_L"
ended_by "Shift from a keyboard announced during the show" "the key Shift"

echo "show on Wayland, $shell path: ok"
