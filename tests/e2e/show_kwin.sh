#!/bin/bash
# The show on KDE Plasma's compositor: a headless KWin (kwin_wayland
# --virtual, one 1280 x 720 output) run by the test user on a private
# session bus, with no system bus. KWin offers layer shell, and the show
# takes its layer surfaces there and names them; it maps no EGL, GL driver
# or Qt Wayland plugin. Before the show the output is KWin's black; the
# show covers it in its background colour (KWin's own screenshots), and
# each of a key, a real pointer move and a click ends it, the input that
# ended it named in its log; the moves along a row and a column before the
# real one end nothing. Once the show has ended the output is black again.
#
# KWin's screenshots and its fake input, both through kwin_probe, serve
# any client only when KWin runs without its permission checks, as it does
# here. The installed kwin_wayland carries a file capability
# (cap_sys_resource), and a process whose bounding set lacks it (as in
# many containers) cannot execute it at all; a plain copy, without the
# capability, runs. The copy keeps the name kwin_wayland: KWin's Qt
# platform plugin serves no program of another name.
#   show_kwin.sh <TSUKIMI3.SCR> <kwin_probe> <artifacts>
set -u
program=$(realpath "$1")
KWIN_PROBE=$(realpath "$2")
artifacts=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/wayland_lib.sh"
. "$here/../idle/idle_lib.sh"
require_tools kwin_wayland dbus-daemon setpriv convert
needs_root "run the compositor as a user of its own"
show= kwin_pid= probe_pid=
cleanup() {
    set +e
    { exec 7>&- 8<&-; } 2>/dev/null
    local p
    for p in $show $probe_pid $kwin_pid; do
        kill "$p" 2>/dev/null && wait "$p" 2>/dev/null
    done
    stop_bus
    [ -n "${W_DIR:-}" ] && [ "${E2E_KEEP:-0}" != 1 ] && rm -rf "$W_DIR"
    [ "${E2E_KEEP:-0}" = 1 ] && echo "session folder kept: $W_DIR" >&2
}
trap cleanup EXIT

mutter_session_folders
W_WAYLAND=wayland-kwin
KWIN_W=1280 KWIN_H=720
mkdir -p "$W_DIR/bin"
cp "$(command -v kwin_wayland)" "$W_DIR/bin/kwin_wayland" || fail "cannot copy kwin_wayland"
write_settings "[Screen Option]" "opBackColor=65280" "opBackColor2=0" "opSpeed=0" "opRmusic=0" "[Bmp Data]" \
    "[Midi Wave Data]"
chown -R "$E2E_UID:$E2E_GID" "$W_HOME" "$W_RUN" "$W_DIR/bin"
program=$(user_readable "$program")
KWIN_PROBE=$(user_readable "$KWIN_PROBE")
# The session's programs find the session bus, and no system bus, from
# here; KWin runs without one.
out=$(as_user dbus-daemon --session --fork --print-address=1 --print-pid=1) || fail "dbus-daemon"
export DBUS_SESSION_BUS_ADDRESS=$(echo "$out" | sed -n 1p)
BUS_PID=$(echo "$out" | sed -n 2p)
no_system_bus "$W_DIR"

spawn_as_user kwin_pid "$W_DIR/kwin.log" env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 \
    "$W_DIR/bin/kwin_wayland" --virtual --width $KWIN_W --height $KWIN_H --socket $W_WAYLAND \
    --no-lockscreen --no-global-shortcuts --no-kactivities
kwin_up() {
    kill -0 "$kwin_pid" 2>/dev/null || { cat "$W_DIR/kwin.log" >&2; fail "kwin_wayland ended"; }
    test -S "$W_RUN/$W_WAYLAND"
}
wait_until 20 kwin_up || { cat "$W_DIR/kwin.log" >&2; fail "kwin_wayland did not start"; }

mkfifo "$W_DIR/probe.in" "$W_DIR/probe.out"
chown "$E2E_UID:$E2E_GID" "$W_DIR/probe.in" "$W_DIR/probe.out"
session_command
"${SESSION[@]}" QT_QPA_PLATFORM=offscreen "$KWIN_PROBE" <"$W_DIR/probe.in" >"$W_DIR/probe.out" \
    2>>"$W_DIR/probe.log" &
probe_pid=$!
exec 7>"$W_DIR/probe.in" 8<"$W_DIR/probe.out"
read -r answer <&8 || fail "the probe did not start"
[ "$answer" = ok ] || fail "the probe: $answer"

# probe COMMAND...: one command to the probe (see kwin_probe.cpp); prints
# its data lines; false on an error, which goes to standard error.
probe() {
    echo "$*" >&7
    while read -r answer <&8; do
        case $answer in
        ok) return 0 ;;
        error*) echo "probe $*: $answer" >&2; return 1 ;;
        *) echo "$answer" ;;
        esac
    done
    fail "the probe ended"
}

shot="$W_RUN/look.png"
pixels=$((KWIN_W * KWIN_H))
# share RRGGBB: how many pixels of the latest screenshot have the colour.
share() {
    convert "$shot" -precision 16 -alpha off -fill black +opaque "#$1" -fill white -opaque "#$1" -colorspace gray \
        -format '%[fx:int(mean * w * h + 0.5)]' info:
}
# all_of RRGGBB: a new screenshot of the whole output has the colour at its
# four corners, and in all but 1 % of its pixels (the show's icons lie over
# its background).
all_of() {
    [ "$(probe shot "$shot")" = "$KWIN_W $KWIN_H" ] || return 1
    [ "$(convert "$shot" -alpha off -format "%[hex:p{0,0}] %[hex:p{$((KWIN_W - 1)),0}] %[hex:p{0,$((KWIN_H - 1))}] %[hex:p{$((KWIN_W - 1)),$((KWIN_H - 1))}]" info:)" = \
        "$1 $1 $1 $1" ] && [ "$(share "$1")" -ge $((pixels * 99 / 100)) ]
}
# KWin's screenshot service comes up a little after its socket.
wait_until 10 all_of 000000 || fail "no screenshot of KWin's empty black output (see $W_DIR/probe.log)"

export QT_LOGGING_RULES="$SHOW_END_RULES;tsukimi3.show.surfaces.info=true;tsukimi3.wayland.info=true"
GREEN=00FF00
shows=0
# start_show: "/s" with the pointer at 200,200; returns once the show
# covers the output and has the pointer's report.
start_show() {
    probe move 200 200 || fail "the pointer does not move"
    shows=$((shows + 1))
    log="$W_DIR/show$shows.log"
    spawn_as_user show "$log" env WAYLAND_DISPLAY=$W_WAYLAND QT_QPA_PLATFORM=wayland SDL_AUDIODRIVER=dummy \
        "$program" /s
    if ! wait_until 10 all_of $GREEN; then
        cp "$shot" "$artifacts/kwin_show$shows.png"
        cat "$log" >&2
        fail "show $shows does not cover the output ($(share $GREEN) of $pixels pixels in its background)"
    fi
    cp "$shot" "$artifacts/kwin_show$shows.png"
    grep -qx "tsukimi3.show.surfaces: show surfaces: layer shell" "$log" ||
        { cat "$log" >&2; fail "the show did not take layer surfaces on KWin"; }
    no_gl_mapped "$show" || fail "the show mapped $(gl_mapped "$show" | paste -sd' ')"
    wait_until 5 grep -q '^tsukimi3.wayland: the pointer over the ' "$log" ||
        { cat "$log" >&2; fail "show $shows has no report of the pointer"; }
}

# The inputs that end the show, each with the cause that the show names.
# The real move comes after moves that keep Y, then X, which end nothing.
for case in "a key|key 30|the key A" \
    "a real move|move 260 200;move 200 260;move 260 260|a move to 3900,3900 twips" \
    "a click|click|a click on the surface"; do
    IFS='|' read -r what inputs cause <<<"$case"
    start_show
    IFS=';' read -ra commands <<<"$inputs"
    for command in "${commands[@]}"; do
        probe $command || fail "$what: the probe cannot send it"
    done
    show_ended_by "$show" "$log" "$cause" || { cat "$log" >&2; fail "$what did not end the show"; }
    show=
    wait_until 5 all_of 000000 || fail "after $what the show's surfaces are still on the output"
done
echo "show on KWin: layer surfaces covering the output, ended by a key, a real move and a click"
