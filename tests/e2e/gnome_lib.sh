# Shared by the end-to-end scripts on GNOME Shell: a private headless
# gnome-shell with one virtual monitor, run by the unprivileged test user
# (the shell will not run a session as root) on two private buses of its
# own: a session bus, and a second one standing in for the system bus
# (the shell gives up without one; nothing answers on it, and the shell
# goes on without the services it would find there). What the shell shows
# and which window has the keyboard come from the shell itself, through
# gnome_probe: screenshots, its list of windows, whether the overview is
# open; keys through mutter's remote-desktop session, which the probe holds
# for the whole session as a keyboard would be held.
#
# Needs lib.sh (fail), wayland_lib.sh (the test user and as_user) and
# ../idle/idle_lib.sh (mutter_session_folders) sourced first. The caller
# sets GNOME_PROBE to the probe program and calls stop_gnome_shell on exit.

# The virtual monitor.
GNOME_W=1920 GNOME_H=1080

# require_gnome_shell [TOOL...]: ends the test as skipped (77) unless
# gnome-shell, the tools the library uses and those named are installed,
# and the test runs as root, which it needs to run the shell as a user of
# its own.
require_gnome_shell() {
    for tool in gnome-shell dbus-daemon setpriv convert "$@"; do
        command -v "$tool" >/dev/null || missing_tool "$tool"
    done
    needs_root "run the shell as a user of its own"
}

# start_gnome_shell: the shell up, its start-up done (the shell logs it
# once the overview it opens on has come in), and the probe answering.
# Exports HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR of the session, and the
# two buses' addresses, which the session's programs take from there.
start_gnome_shell() {
    local out
    mutter_session_folders
    cd "$W_DIR" || fail "cannot enter $W_DIR"
    # The stand-in for the system bus: anyone may own and call anything.
    cat >"$W_DIR/system-bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$W_RUN/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
    # A user who has seen the shell's notice that the screen does not lock
    # without GNOME's display manager: its banner would lie over what the
    # tests look at.
    mkdir -p "$W_HOME/.local/share/gnome-shell"
    touch "$W_HOME/.local/share/gnome-shell/lock-warning-shown"
    chown -R "$E2E_UID:$E2E_GID" "$W_HOME" "$W_RUN"
    out=$(as_user dbus-daemon --config-file="$W_DIR/system-bus.conf" --fork --print-address=1 --print-pid=1) ||
        fail "dbus-daemon for the system bus"
    export DBUS_SYSTEM_BUS_ADDRESS=$(echo "$out" | sed -n 1p)
    SYSTEM_BUS_PID=$(echo "$out" | sed -n 2p)
    out=$(as_user dbus-daemon --session --fork --print-address=1 --print-pid=1) || fail "dbus-daemon for the session"
    export DBUS_SESSION_BUS_ADDRESS=$(echo "$out" | sed -n 1p)
    SESSION_BUS_PID=$(echo "$out" | sed -n 2p)
    # No Xwayland: every client here is a Wayland one.
    spawn_as_user SHELL_PID "$W_DIR/shell.log" env XDG_SESSION_TYPE=wayland \
        gnome-shell --headless --wayland --no-x11 --virtual-monitor "${GNOME_W}x${GNOME_H}"
    shell_started() {
        kill -0 "$SHELL_PID" 2>/dev/null || { cat "$W_DIR/shell.log" >&2; fail "gnome-shell ended"; }
        grep -q "GNOME Shell started at" "$W_DIR/shell.log"
    }
    wait_until 30 shell_started || { cat "$W_DIR/shell.log" >&2; fail "gnome-shell did not start"; }
    GNOME_PROBE=$(user_readable "$GNOME_PROBE")
    mkfifo "$W_DIR/probe.in" "$W_DIR/probe.out"
    chown "$E2E_UID:$E2E_GID" "$W_DIR/probe.in" "$W_DIR/probe.out"
    session_command
    "${SESSION[@]}" "$GNOME_PROBE" "$W_RUN" <"$W_DIR/probe.in" >"$W_DIR/probe.out" 2>>"$W_DIR/probe.log" &
    PROBE_PID=$!
    exec 7>"$W_DIR/probe.in" 8<"$W_DIR/probe.out"
    read -r answer <&8 || fail "the probe did not start"
    [ "$answer" = ok ] || fail "the probe: $answer"
    # The seat has no keyboard until a key has come through the session's:
    # a client mapped before that first key gets no keyboard for it, and
    # loses it. Shift, which types nothing, brings the keyboard in.
    gnome_key Shift_L
}

# probe COMMAND...: one command to the probe (see gnome_probe.cpp); prints
# its data lines, fails the test on an error.
probe() {
    echo "$*" >&7
    while read -r answer <&8; do
        case $answer in
        ok) return 0 ;;
        error*) fail "probe $*: $answer" ;;
        *) echo "$answer" ;;
        esac
    done
    fail "the probe ended"
}

stop_gnome_shell() {
    { exec 7>&- 8<&-; } 2>/dev/null
    local p
    for p in ${PROBE_PID:-} ${SHELL_PID:-}; do
        kill "$p" 2>/dev/null && wait "$p" 2>/dev/null
    done
    for p in ${SESSION_BUS_PID:-} ${SYSTEM_BUS_PID:-}; do
        kill "$p" 2>/dev/null
    done
    PROBE_PID= SHELL_PID= SESSION_BUS_PID= SYSTEM_BUS_PID=
    [ -n "${W_DIR:-}" ] && [ "${E2E_KEEP:-0}" != 1 ] && rm -rf "$W_DIR"
    [ "${E2E_KEEP:-0}" = 1 ] && echo "session folder kept: $W_DIR" >&2
    W_DIR=
}

# Keysyms for gnome_key (mutter's remote desktop takes them as numbers).
KEY_a=61 KEY_Shift_L=ffe1 KEY_Escape=ff1b KEY_Super_L=ffeb

# gnome_key NAME...: presses and releases each key (KEY_NAME above).
gnome_key() {
    local k sym
    for k in "$@"; do
        eval "sym=\${KEY_$k:-}"
        [ -n "$sym" ] || fail "no keysym for the key $k"
        probe key "$sym" >/dev/null
    done
}

# gnome_shot FILE: the screen into FILE (PNG, readable by the caller).
gnome_shot() {
    probe shot "$W_RUN/shot.png" >/dev/null
    cp "$W_RUN/shot.png" "$1" || fail "no screenshot"
}

# gnome_pixel X Y: the screen's pixel as R G B.
gnome_pixel() { probe pixel "$1" "$2"; }

# gnome_pixel_is X Y "R G B": the screen's pixel has that colour.
gnome_pixel_is() { [ "$(gnome_pixel "$1" "$2")" = "$3" ]; }

# colour_count FILE RRGGBB: how many pixels of the picture have the colour.
colour_count() {
    convert "$1" -precision 16 -alpha off -fill black +opaque "#$2" -fill white -opaque "#$2" -colorspace gray \
        -format '%[fx:int(mean * w * h + 0.5)]' info:
}

# gnome_windows: a line for each of the shell's windows: focused (1/0),
# hidden (1/0), width, height, application id, title.
gnome_windows() { probe windows; }

# overview_open: true when the shell's overview is open.
overview_open() { [ "$(probe overview)" = 1 ]; }

# leave_overview: the overview closed, as the user's Escape or click would.
leave_overview() {
    probe overview 0 >/dev/null
    wait_until 5 eval '! overview_open' || fail "the overview stays open"
}
