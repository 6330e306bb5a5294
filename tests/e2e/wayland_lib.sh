# Shared by the end-to-end scripts on Wayland: a private headless sway with
# two outputs, run by an unprivileged user (sway refuses root), with its own
# runtime folder, home and configuration; screenshots with grim, keys with
# the pointer and the keyboard through our own input client (wlinput).
#
# Needs lib.sh (fail, write_settings) sourced first. The caller sets
# WLINPUT to the input client and calls stop_sway on exit.

E2E_USER=tsukimi3-e2e
# The two outputs, side by side: the first at 0,0, the second right of it.
# A caller may set other sizes, or W_OUTPUTS=1 for the first output alone,
# before start_sway.
OUT1=HEADLESS-1 OUT1_W=1280 OUT1_H=720
OUT2=HEADLESS-2 OUT2_W=1024 OUT2_H=768
W_OUTPUTS=2
# The wallpaper, #204060: whatever shows it is not covered.
WALLPAPER="32 64 96"

# have_sway: true when everything the Wayland tests need is installed.
have_sway() {
    for tool in sway swaymsg swaybg grim setpriv convert; do
        command -v "$tool" >/dev/null || return 1
    done
}

# require_sway [TOOL...]: ends the test as skipped (77) unless everything the
# Wayland tests need, and the tools named, are installed, and the test runs
# as root, which it needs to run the compositor as a user of its own.
require_sway() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null || missing_tool "$tool"
    done
    have_sway || missing_tool "sway or grim"
    needs_root "run the compositor as a user of its own"
}

# ensure_user: the unprivileged user that runs the compositor and its clients.
ensure_user() {
    id -u "$E2E_USER" >/dev/null 2>&1 && return 0
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$E2E_USER" 2>/dev/null
    id -u "$E2E_USER" >/dev/null 2>&1 || fail "cannot create the user $E2E_USER"
}

# user_readable PATH: PATH when the test user can read it (a build folder
# under a private home may be closed to it), else a copy the user owns in
# the session folder; prints the path to use. Call after start_sway.
user_readable() {
    if setpriv --reuid="$E2E_UID" --regid="$E2E_GID" --clear-groups test -r "$1"; then
        echo "$1"
        return
    fi
    mkdir -p "$W_DIR/copies"
    cp -r "$1" "$W_DIR/copies/" || fail "cannot copy $1"
    # The program's modules come along, in a lib folder beside it as in the build.
    if [ "$(basename "$1")" = TSUKIMI3.SCR ] && [ -d "$(dirname "$1")/lib" ]; then
        cp -r "$(dirname "$1")/lib" "$W_DIR/copies/" || fail "cannot copy the modules of $1"
    fi
    chown -R "$E2E_UID:$E2E_GID" "$W_DIR/copies" || fail "cannot hand $1 to the test user"
    echo "$W_DIR/copies/$(basename "$1")"
}

# session_command: SESSION becomes the command prefix that runs a command
# as the test user in the session's environment (the caller's otherwise).
session_command() {
    SESSION=(setpriv --reuid="$E2E_UID" --regid="$E2E_GID" --clear-groups
        env -u DISPLAY HOME="$W_HOME" XDG_CONFIG_HOME="$W_HOME/config" XDG_RUNTIME_DIR="$W_RUN"
        WAYLAND_DISPLAY="$W_WAYLAND" SWAYSOCK="$W_SWAYSOCK" ${W_X11:+DISPLAY="$W_X11"})
}

# as_user COMMAND...: runs COMMAND as the test user in the session.
as_user() {
    session_command
    "${SESSION[@]}" "$@" 7>&- 8<&-
}

# spawn_as_user VAR LOG COMMAND...: starts COMMAND in the background as the
# test user, its output appended to LOG; VAR gets its process id (setpriv
# and env exec, so the id is COMMAND's own, and killing it ends COMMAND).
spawn_as_user() {
    local var=$1 log=$2
    shift 2
    session_command
    "${SESSION[@]}" "$@" </dev/null >>"$log" 2>&1 7>&- 8<&- &
    eval "$var=\$!"
}

# start_sway [CONFIG-LINE...]: starts sway with the outputs and the
# wallpaper, a pointer client, and the session's variables; extra lines go
# into the configuration. Exports HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR of
# the session, so that write_settings writes the session user's file.
start_sway() {
    if [ "$W_OUTPUTS" = 1 ]; then
        LAYOUT_W=$OUT1_W LAYOUT_H=$OUT1_H
    else
        LAYOUT_W=$((OUT1_W + OUT2_W)) LAYOUT_H=$((OUT1_H > OUT2_H ? OUT1_H : OUT2_H))
    fi
    ensure_user
    E2E_UID=$(id -u "$E2E_USER") E2E_GID=$(id -g "$E2E_USER")
    W_DIR=$(mktemp -d)
    chmod 755 "$W_DIR"
    # The session's programs start in its own folder: the caller's (a build
    # folder under a private home) may be closed to the session's user.
    cd "$W_DIR" || fail "cannot enter $W_DIR"
    W_HOME="$W_DIR/home" W_RUN="$W_DIR/run"
    mkdir -p "$W_HOME/config/tsukimi3" "$W_RUN"
    chmod 700 "$W_RUN"
    export HOME="$W_HOME" XDG_CONFIG_HOME="$W_HOME/config" XDG_RUNTIME_DIR="$W_RUN"
    {
        echo "output $OUT1 mode ${OUT1_W}x${OUT1_H} pos 0 0 bg #204060 solid_color"
        [ "$W_OUTPUTS" = 1 ] || echo "output $OUT2 mode ${OUT2_W}x${OUT2_H} pos $OUT1_W 0 bg #204060 solid_color"
        echo "default_border none"
        echo "default_floating_border none"
        echo "xwayland enable"
        for line in "$@"; do echo "$line"; done
        # Last: the session's variables, once sway is up.
        echo "exec printf '%s\\n' \"\$WAYLAND_DISPLAY\" \"\$SWAYSOCK\" \"\$DISPLAY\" >$W_RUN/session.new && mv $W_RUN/session.new $W_RUN/session"
    } >"$W_DIR/config"
    chown -R "$E2E_UID:$E2E_GID" "$W_HOME" "$W_RUN"
    # -D noscanout: a full-screen window is composited like any other. On
    # the headless outputs a window's buffer scanned out directly never
    # reaches the screenshots, which keep the frame from before it.
    setpriv --reuid="$E2E_UID" --regid="$E2E_GID" --clear-groups env -i PATH="$PATH" HOME="$W_HOME" \
        XDG_RUNTIME_DIR="$W_RUN" XDG_CONFIG_HOME="$W_HOME/config" WLR_BACKENDS=headless WLR_RENDERER=pixman \
        WLR_HEADLESS_OUTPUTS=$W_OUTPUTS WLR_LIBINPUT_NO_DEVICES=1 LANG=C.UTF-8 \
        sway -D noscanout ${SWAY_DEBUG:+-d} -c "$W_DIR/config" >"$W_DIR/sway.log" 2>&1 &
    SWAY_PID=$!
    for _ in $(seq 1 200); do
        [ -s "$W_RUN/session" ] && break
        kill -0 "$SWAY_PID" 2>/dev/null || { cat "$W_DIR/sway.log" >&2; fail "sway did not start"; }
        sleep 0.05
    done
    [ -s "$W_RUN/session" ] || fail "sway gave no session"
    W_WAYLAND=$(sed -n 1p "$W_RUN/session") W_SWAYSOCK=$(sed -n 2p "$W_RUN/session") W_X11=
    # The outputs in place, the wallpaper drawn.
    local last=$OUT2
    [ "$W_OUTPUTS" = 1 ] && last=$OUT1
    for _ in $(seq 1 200); do
        [ "$(output_pixel $last 10 10)" = "$WALLPAPER" ] && [ "$(output_pixel $OUT1 10 10)" = "$WALLPAPER" ] && break
        sleep 0.05
    done
    [ "$(output_pixel $last 10 10)" = "$WALLPAPER" ] || fail "the outputs are not up (sway.log: $W_DIR/sway.log)"
    WLINPUT=$(user_readable "$WLINPUT")
    start_input
}

# use_xwayland: the session's clients go to Xwayland (sway starts it on
# the first X client).
use_xwayland() {
    W_X11=$(sed -n 3p "$W_RUN/session")
    [ -n "$W_X11" ] || fail "sway has no Xwayland display"
}

# start_input: the virtual pointer and keyboard, there for the whole
# session as real ones would be, fed through a FIFO; input_do sends one
# command and waits for its answer.
start_input() {
    mkfifo "$W_DIR/input.in" "$W_DIR/input.out"
    chown "$E2E_UID:$E2E_GID" "$W_DIR/input.in" "$W_DIR/input.out"
    session_command
    "${SESSION[@]}" "$WLINPUT" <"$W_DIR/input.in" >"$W_DIR/input.out" 2>>"$W_DIR/input.log" &
    INPUT_PID=$!
    exec 7>"$W_DIR/input.in" 8<"$W_DIR/input.out"
    read -r answer <&8 || fail "the input client did not start"
    [ "$answer" = ok ] || fail "the input client: $answer"
    input_do size $LAYOUT_W $LAYOUT_H
}

input_do() {
    echo "$*" >&7
    read -r answer <&8 || fail "the input client ended"
    [ "$answer" = ok ] || fail "input $*: $answer"
}

# pointer_move X Y: to X,Y of the layout (the first output's pixels, then
# the second's from x = OUT1_W on).
pointer_move() { input_do move "$1" "$2"; }
pointer_click() { input_do click; }

stop_sway() {
    { exec 7>&- 8<&-; } 2>/dev/null
    [ -n "${INPUT_PID:-}" ] && { kill "$INPUT_PID" 2>/dev/null; wait "$INPUT_PID" 2>/dev/null; }
    [ -n "${SWAY_PID:-}" ] && { kill "$SWAY_PID" 2>/dev/null; wait "$SWAY_PID" 2>/dev/null; }
    INPUT_PID= SWAY_PID=
    # E2E_KEEP=1 keeps the session folder (logs) for a look after a failure.
    [ -n "${W_DIR:-}" ] && [ "${E2E_KEEP:-0}" != 1 ] && rm -rf "$W_DIR"
    [ "${E2E_KEEP:-0}" = 1 ] && echo "session folder kept: $W_DIR" >&2
    W_DIR=
}

# shot OUTPUT FILE [-c]: a screenshot of one output (-c: with the pointer).
shot() {
    as_user grim ${3:+-c} -o "$1" "$W_HOME/shot.png" || fail "grim -o $1"
    cp "$W_HOME/shot.png" "$2"
}

# output_pixel OUTPUT X Y: the output's pixel as R G B.
output_pixel() {
    as_user grim -g "$(output_x "$1" "$2"),$3 1x1" -t ppm - 2>/dev/null | tail -c 3 | od -An -tu1 | xargs
}

# output_x OUTPUT X: the layout x of the output's pixel column X.
output_x() {
    case "$1" in
    "$OUT1") echo "$2" ;;
    "$OUT2") echo $((OUT1_W + $2)) ;;
    esac
}

# wait_pixel OUTPUT X Y "R G B": waits until the pixel has the colour.
wait_pixel() {
    for _ in $(seq 1 200); do
        [ "$(output_pixel "$1" "$2" "$3")" = "$4" ] && return 0
        sleep 0.05
    done
    return 1
}

# pointer_shown X Y: true when the pointer is drawn at layout X,Y: the
# 20 x 20 pixels from there hold more than one colour (call it where the
# screen is of one colour; the compositor draws the pointer into the frame).
pointer_shown() {
    colours=$(as_user grim -g "$1,$2 20x20" -t ppm - | convert ppm:- -format %k info:)
    [ "$colours" -gt 1 ]
}

# pointer_hidden X Y: waits (a little: the client sets its pointer once the
# pointer has entered its window) until no pointer is drawn at layout X,Y.
pointer_hidden() {
    for _ in $(seq 1 40); do
        pointer_shown "$1" "$2" || return 0
        sleep 0.05
    done
    return 1
}

# gl_mapped PID: what of Qt's Wayland platform, an EGL vendor or a GL driver
# the process has mapped, one name a line. glvnd's dispatch libraries, which
# Qt's GUI library links, are no driver, nor is libwayland-egl, which SDL
# links. no_gl_mapped PID: none of it.
gl_mapped() {
    grep -oE '[^/ ]*(libqwayland|libQt6WaylandClient|libEGL_|libGLX_|_dri\.so|libgallium|libvulkan_)[^/ ]*$' \
        "/proc/$1/maps" | sort -u
}
no_gl_mapped() {
    [ -r "/proc/$1/maps" ] || return 1
    [ -z "$(gl_mapped "$1")" ]
}

# sway_windows [TITLE]: one line for every window (of exactly that title):
# pid, focused (1/0), full screen (1/0), visible (1/0), x y width height of
# its contents in the layout, then its title.
sway_windows() {
    as_user swaymsg -t get_tree | python3 -c '
import json, sys
title = sys.argv[1] if len(sys.argv) > 1 else None
def walk(n):
    if n.get("type") in ("con", "floating_con") and n.get("pid") and title in (None, n.get("name")):
        r, w = n["rect"], n["window_rect"]
        print(n["pid"], int(n["focused"]), int(n["fullscreen_mode"] != 0), int(bool(n.get("visible"))),
              r["x"] + w["x"], r["y"] + w["y"], w["width"], w["height"], n.get("name") or "")
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))' "$@"
}

# wait_title TITLE: waits for a visible window of exactly that title;
# prints its line of sway_windows.
wait_title() {
    for _ in $(seq 1 100); do
        line=$(sway_windows "$1" | awk '$4 == 1' | head -1)
        [ -n "$line" ] && { echo "$line"; return 0; }
        sleep 0.1
    done
    return 1
}

# key KEY...: keys (names as xkb knows them, "shift+" before one to hold
# Shift) to the focused window.
key() {
    for k in "$@"; do
        input_do key "$k"
    done
}

# The show under test, for the scripts that start it: the caller sets
# program (the program as the test user reads it), platform (wayland or xcb),
# XPROBE (as the user reads it) and GREEN (the background colour as R G B)
# and shows=0; show is the running show's id, log its standard error.

# start_show [X Y]: "/s" with the pointer at layout X,Y (200,200 of the
# first output unless given), its standard error in a log of its own;
# returns once both outputs are covered in green and the show has read the
# compositor's report of the pointer there. That report comes once the
# show's windows are up, and hides the pointer; later moves are measured
# from it.
start_show() {
    local x=${1:-200} y=${2:-200}
    pointer_move $x $y
    shows=$((shows + 1))
    log="$W_DIR/show$shows.log"
    spawn_as_user show "$log" env QT_QPA_PLATFORM="$platform" SDL_AUDIODRIVER=dummy "$program" /s
    wait_pixel $OUT1 1270 710 "$GREEN" && wait_pixel $OUT2 1014 758 "$GREEN" || {
        cat "$log" >&2
        fail "$platform: started with the pointer at $x,$y, the show does not cover both outputs"
    }
    pointer_hidden $x $y || fail "$platform: the pointer shows at $x,$y over the show"
    taken $x $y || fail "$platform: the show does not answer"
}

# taken X Y: the show has read the input sent so far, so that the next input
# reaches it on its own (Qt drops a pointer move when the next is already
# waiting); false when the show is gone. Through Xwayland the X server is
# asked, once it has the pointer at layout X,Y. A native client reads the
# input client's moves one round trip apart, and nothing drops them. Any
# window of the show's title may be asked: the keyboard holder has it too,
# and may be going as the pointer crosses onto another output.
taken() {
    [ "$platform" = xcb ] || return 0
    local w
    for w in $(as_user xdotool search --all --pid "$show" --name '^TSUKIMI3$' 2>/dev/null); do
        as_user "$XPROBE" sync "$w" "$@" && return 0
    done
    return 1
}

# ended_by WHAT CAUSE: the show ends with status 0, by CAUSE (as
# show_ended_by matches it).
ended_by() {
    show_ended_by "$show" "$log" "$2" || { cat "$log" >&2; fail "$platform: $1 did not end the show"; }
    show=
}
