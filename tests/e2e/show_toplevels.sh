#!/bin/bash
# The show's own full-screen toplevels on compositors without layer shell,
# as a native client of the compositor that the last argument names, run
# headless by the test user:
#
# | compositor | outputs                 | pixels                          | input                       |
# |------------|-------------------------|---------------------------------|-----------------------------|
# | weston     | one, 1280 x 720         | weston-screenshooter (--debug)  | none: headless has no seat  |
# | mutter     | two, 1280 x 720 and     | none given to clients           | mutter's remote desktop:    |
# |            | 1024 x 768 beside it    |                                 | keys, relative moves, click |
#
# On both: the show takes its toplevels ("xdg toplevel"), one on every
# output sized to it (the show's log of the compositor's configures),
# maps no EGL, GL driver or Qt Wayland plugin, and a piece that cannot be
# played brings the message box up as a panel of its own. With pixels:
# every output's corners and middle in the background colour, and the
# panel's middle not. With input: moves along a row and a column leave the
# show running, also onto the second output, a real move, a click and a
# key end it; Return answers the message box and the show goes on. Without
# input, SIGTERM ends the show with status 0.
#   show_toplevels.sh <TSUKIMI3.SCR> <remote_keys> <music folder> <artifacts> weston|mutter
set -u
program=$(realpath "$1")
remote_keys=$(realpath "$2")
music=$(realpath "$3")
artifacts=$4
compositor=$5
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/wayland_lib.sh"
. "$here/../idle/idle_lib.sh"
case $compositor in
weston) require_tools weston weston-screenshooter setpriv convert ;;
mutter) require_tools mutter dbus-daemon setpriv ;;
*) fail "no such compositor: $compositor" ;;
esac
needs_root "run the compositor as a user of its own"
show= comp_pid= keys_pid=
cleanup() {
    set +e
    { exec 7>&- 8<&-; } 2>/dev/null
    [ -n "$show" ] && kill "$show" 2>/dev/null
    [ -n "$keys_pid" ] && kill "$keys_pid" 2>/dev/null
    [ -n "$comp_pid" ] && { kill "$comp_pid" 2>/dev/null; wait "$comp_pid" 2>/dev/null; }
    stop_bus
    [ -n "${W_DIR:-}" ] && [ "${E2E_KEEP:-0}" != 1 ] && rm -rf "$W_DIR"
    [ "${E2E_KEEP:-0}" = 1 ] && echo "session folder kept: $W_DIR" >&2
}
trap cleanup EXIT

mutter_session_folders
chown -R "$E2E_UID:$E2E_GID" "$W_HOME" "$W_RUN"
program=$(user_readable "$program")
remote_keys=$(user_readable "$remote_keys")
music=$(user_readable "$music")
GREEN="0 255 0"
bus=
# remote COMMAND...: one command to the remote-desktop client, answered.
remote() {
    echo "$*" >&7
    read -r answer <&8 || fail "the remote-desktop client ended"
    [ "$answer" = ok ] || fail "$*: $answer"
}

case $compositor in
weston)
    outputs=1 pixels=1 input=0 W_WAYLAND=wayland-weston
    # --debug lets weston-screenshooter take the outputs.
    spawn_as_user comp_pid "$W_DIR/compositor.log" weston --backend=headless-backend.so --use-pixman \
        --width=1280 --height=720 --socket=$W_WAYLAND --debug --no-config --idle-time=0
    wait_until 20 test -S "$W_RUN/$W_WAYLAND" || { cat "$W_DIR/compositor.log" >&2; fail "weston did not start"; }
    ;;
mutter)
    outputs=2 pixels=0 input=1 W_WAYLAND=wayland-0
    out=$(as_user dbus-daemon --session --fork --print-address=1 --print-pid=1) || fail "dbus-daemon"
    bus=$(echo "$out" | sed -n 1p)
    BUS_PID=$(echo "$out" | sed -n 2p)
    spawn_as_user comp_pid "$W_DIR/compositor.log" env DBUS_SESSION_BUS_ADDRESS="$bus" \
        mutter --headless --virtual-monitor 1280x720 --virtual-monitor 1024x768 --wayland --no-x11
    wait_until 20 test -S "$W_RUN/$W_WAYLAND" || { cat "$W_DIR/compositor.log" >&2; fail "mutter did not start"; }
    # The user's pointer, keyboard and button: a remote-desktop session.
    mkfifo "$W_DIR/keys.in" "$W_DIR/keys.out"
    chown "$E2E_UID:$E2E_GID" "$W_DIR/keys.in" "$W_DIR/keys.out"
    session_command
    "${SESSION[@]}" DBUS_SESSION_BUS_ADDRESS="$bus" "$remote_keys" <"$W_DIR/keys.in" >"$W_DIR/keys.out" \
        2>>"$W_DIR/keys.log" &
    keys_pid=$!
    exec 7>"$W_DIR/keys.in" 8<"$W_DIR/keys.out"
    read -r answer <&8 || fail "the remote-desktop client did not start"
    [ "$answer" = ready ] || fail "the remote-desktop client: $answer"
    ;;
esac
# The remote session's keyboard and pointer come with their first use:
# there before the show, as a desktop's are.
if [ "$input" = 1 ]; then
    remote key ffe1
    remote move 1 0
fi

# Keysyms as <xkbcommon/xkbcommon-keysyms.h> numbers them.
key_a() { remote key 61; }
key_return() { remote key ff0d; }

export QT_LOGGING_RULES="$SHOW_END_RULES;tsukimi3.show.surfaces.info=true;tsukimi3.wayland.info=true"
shows=0
# surfaces_up: one stage and a cover for every other output, each sized to
# its output by the compositor.
surfaces_up() {
    [ "$(grep -cE '^tsukimi3.wayland: stage on ' "$log")" = 1 ] &&
        [ "$(grep -cE '^tsukimi3.wayland: (stage|cover) on ' "$log")" = "$outputs" ]
}
pointer_came() {
    remote move 1 0
    grep -q '^tsukimi3.wayland: the pointer over the ' "$log"
}
# start_toplevels: "/s", and once its surfaces are up, the checks that hold
# for every show: its path, no GL, and with pixels every output covered.
# With input the pointer waits in the first output's top-left corner:
# mutter places a new window before it makes it full screen, and a pointer
# that the window's first place found would seem to move as it goes.
start_toplevels() {
    [ "$input" = 0 ] || remote move -5000 -5000
    shows=$((shows + 1))
    log="$W_DIR/show$shows.log"
    spawn_as_user show "$log" env ${bus:+DBUS_SESSION_BUS_ADDRESS="$bus"} WAYLAND_DISPLAY=$W_WAYLAND \
        QT_QPA_PLATFORM=wayland SDL_AUDIODRIVER=dummy "$program" /s
    wait_until 10 surfaces_up || { cat "$log" >&2; fail "$compositor: the show's surfaces are not on every output"; }
    grep -qx "tsukimi3.show.surfaces: show surfaces: xdg toplevel" "$log" ||
        { cat "$log" >&2; fail "$compositor: the show did not take toplevels of its own"; }
    grep -E '^tsukimi3.wayland: (stage|cover) on ' "$log" | grep -qvE ', (1280x720|1024x768)$' &&
        { cat "$log" >&2; fail "$compositor: a surface of the show's is not its output's size"; }
    no_gl_mapped "$show" || fail "$compositor: the show mapped $(gl_mapped "$show" | paste -sd' ')"
    # Mutter maps a window a little after its first configure: the pointer,
    # nudged along the first row, is over the show once the show says so.
    [ "$input" = 0 ] || wait_until 5 pointer_came ||
        { cat "$log" >&2; fail "$compositor: the pointer never came over the show"; }
    [ "$pixels" = 1 ] || return 0
    wait_until 5 screen_is_green || fail "$compositor: the output is not covered (see $artifacts)"
}
# screenshot FILE: weston's picture of its output.
screenshot() {
    rm -f "$W_HOME"/wayland-screenshot-*.png
    (cd "$W_HOME" && as_user env WAYLAND_DISPLAY=$W_WAYLAND weston-screenshooter) || fail "weston-screenshooter"
    mv "$W_HOME"/wayland-screenshot-*.png "$1"
}
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }
screen_is_green() {
    screenshot "$artifacts/toplevels_${compositor}.png"
    for p in 0,0 1279,0 0,719 1279,719 640,360; do
        [ "$(pixel "$artifacts/toplevels_${compositor}.png" "${p%,*}" "${p#*,}")" = "srgb(0,255,0)" ] || return 1
    done
}
ended_by() {
    show_ended_by "$show" "$log" "$2" || { cat "$log" >&2; fail "$compositor: $1 did not end the show"; }
    show=
}
# end_without_input: SIGTERM, the close request that a session's end sends.
end_without_input() {
    kill "$show"
    wait_exit "$show" 5 || fail "$compositor: the show did not end on SIGTERM with status 0"
    show=
}

# 1. A plain show: green, nothing moving, no music.
write_settings "[Screen Option]" "opBackColor=65280" "opBackColor2=0" "opSpeed=0" "opRmusic=0" \
    "[Bmp Data]" "[Midi Wave Data]"
chown -R "$E2E_UID" "$W_HOME"
start_toplevels
if [ "$input" = 1 ]; then
    # The show's report of the pointer when it appears counts as the first
    # move; along the first row (onto the second output and back) and the
    # first column the show goes on; a move of both ends it.
    remote move 300 0
    remote move 1100 0
    remote move -1300 0
    remote move 0 120
    kill -0 "$show" || { cat "$log" >&2; fail "$compositor: a move along a row or a column ended the show"; }
    remote move 40 40
    ended_by "a real move" "a move to [0-9]+,[0-9]+ twips"
    # A move along the first row before the click: under load a click sent
    # right after the pointer first came over the show was once lost (not
    # explained; mutter may still be placing the new windows).
    start_toplevels
    remote move 1 0
    remote click
    ended_by "a click" "a click on the surface|a click on picdisplay2?"
    start_toplevels
    key_a
    ended_by "a key" "the key A|a key on a cover"
else
    end_without_input
fi

# 2. A piece that cannot be played: its message box, a panel over the
# show, answered by Return; the show goes on.
write_settings "[Screen Option]" "opBackColor=65280" "opBackColor2=0" "opSpeed=0" "opRmusic=1" "[Bmp Data]" \
    "[Midi Wave Data]" "$music/CHIME.WAV" "$W_HOME/gone.mid"
chown -R "$E2E_UID" "$W_HOME"
start_toplevels
wait_until 10 grep -q '^tsukimi3.wayland: panel up' "$log" || { cat "$log" >&2; fail "$compositor: no message box"; }
if [ "$pixels" = 1 ]; then
    panel_shown() {
        screenshot "$artifacts/toplevels_${compositor}_box.png"
        [ "$(pixel "$artifacts/toplevels_${compositor}_box.png" 640 360)" != "srgb(0,255,0)" ]
    }
    wait_until 5 panel_shown || fail "$compositor: the message box is not above the show"
fi
if [ "$input" = 1 ]; then
    key_return
    wait_until 5 grep -q '^tsukimi3.wayland: panel gone' "$log" || fail "$compositor: Return did not answer the box"
    kill -0 "$show" || { cat "$log" >&2; fail "$compositor: the show ended with the message box"; }
    key_a
    ended_by "a key after the message box" "the key A"
else
    end_without_input
fi
echo "the show's own toplevels on $compositor: ok"
