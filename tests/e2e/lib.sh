# Shared by the end-to-end scripts: a private X server and a private home,
# and waits for what the program shows. Nothing here sleeps to decide: every
# wait polls for a state and gives up after a bound. XPROBE is the xprobe
# program, for the helpers that read the X server.

# start_xvfb WIDTHxHEIGHT: starts Xvfb on a free display, exports DISPLAY.
start_xvfb() {
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp -noreset 3>"$fifo" 2>/dev/null &
    XVFB_PID=$!
    read -r num <"$fifo"
    rm -f "$fifo"
    export DISPLAY=":$num"
}

stop_xvfb() {
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=
}

# private_home: a fresh HOME with the XDG folders; prints nothing.
private_home() {
    E2E_HOME=$(mktemp -d)
    export HOME="$E2E_HOME" XDG_CONFIG_HOME="$E2E_HOME/config" XDG_RUNTIME_DIR="$E2E_HOME/run"
    mkdir -p "$XDG_CONFIG_HOME/tsukimi3" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
}

# write_settings LINE...: writes the settings file, every line ending in CR LF.
write_settings() {
    : >"$XDG_CONFIG_HOME/tsukimi3/TSUKIMI3.001"
    for line in "$@"; do
        printf '%s\r\n' "$line" >>"$XDG_CONFIG_HOME/tsukimi3/TSUKIMI3.001"
    done
}

# wait_window PID: waits until the process has a mapped window covering the
# screen at 0,0; prints the window id.
wait_window() {
    for _ in $(seq 1 200); do
        for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
            geo=$(xdotool getwindowgeometry "$w" 2>/dev/null | tr '\n' ' ')
            case "$geo" in
            *"Position: 0,0"*"Geometry: $SCREEN_SIZE"*) echo "$w"; return 0 ;;
            esac
        done
        sleep 0.05
    done
    return 1
}

# wait_named TITLE [PID]: waits for a visible window whose title matches
# the pattern TITLE (of process PID when given); prints its id. (Without
# --all, xdotool takes a window that meets either condition.)
wait_named() {
    for _ in $(seq 1 200); do
        w=$(xdotool search --all --onlyvisible ${2:+--pid "$2"} --name "$1" 2>/dev/null | head -1)
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.05
    done
    return 1
}

# wait_exit PID SECONDS: waits for the process to end; returns its status,
# or 124 when it is still running.
wait_exit() {
    for _ in $(seq 1 $(($2 * 20))); do
        if ! kill -0 "$1" 2>/dev/null; then
            wait "$1"
            return $?
        fi
        sleep 0.05
    done
    return 124
}

# wait_until SECONDS COMMAND...: runs COMMAND again and again, 50 ms apart,
# until it succeeds; false when it has not within SECONDS (whole seconds).
wait_until() {
    local end=$(($(date +%s%N) / 1000000 + $1 * 1000))
    shift
    until "$@"; do
        [ $(($(date +%s%N) / 1000000)) -lt $end ] || return 1
        sleep 0.05
    done
}

# has_focus WINDOW: the keyboard goes to WINDOW.
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# root_pixel_is X Y "R G B": the root window's pixel at X,Y has that colour.
root_pixel_is() { [ "$("$XPROBE" pixel "$1" "$2")" = "$3" ]; }
cursor_hidden() { "$XPROBE" cursor >/dev/null; }
cursor_shown() { ! "$XPROBE" cursor >/dev/null; }

# synced WINDOW [X Y]: the program that owns WINDOW has read every event sent
# to it before (with X Y: once the pointer is there); false when the window
# is gone. Input that must not end the show is followed by this, so that Qt
# cannot merge it with the input after it.
synced() { "$XPROBE" sync "$@"; }

# The show names the input that ended it on standard error with this in
# QT_LOGGING_RULES.
SHOW_END_RULES="tsukimi3.show.end.info=true"

# show_ended_by PID LOG CAUSE: waits for the show PID to end; true when it
# ended with status 0 and its standard error LOG names as the input that
# ended it CAUSE, an extended regular expression ("the key Shift", "a click
# on the surface", "a move to 6300,6300 twips"). After input that must not
# end the show comes input that must: the show handles both in order, and
# this tells which of them ended it.
show_ended_by() {
    local rc ended
    wait_exit "$1" 5
    rc=$?
    [ $rc -eq 0 ] || { echo "the show's status: $rc" >&2; return 1; }
    ended=$(sed -n 's/^tsukimi3\.show\.end: ended by //p' "$2")
    if [ "$(echo "$ended" | wc -l)" != 1 ] || ! echo "$ended" | grep -qEx "$3"; then
        echo "the show ended by: ${ended:-no input that it names}" >&2
        return 1
    fi
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# missing_tool WHAT: the test cannot run without WHAT. It is skipped (77)
# where WHAT is not installed, but under CI (CI set, and neither 0 nor
# false), where the test command installs every package of
# scripts/packages.txt, it fails: a lost package must not pass as a skip.
missing_tool() {
    case "${CI:-}" in
    "" | 0 | false | False | FALSE)
        echo "SKIP: $1 missing"
        exit 77
        ;;
    esac
    fail "$1 missing under CI (scripts/setup.sh installs it)"
}

# needs_root WHY: the test is skipped (77) unless it runs as root, which it
# needs for WHY (to run a session as a user of its own).
needs_root() {
    [ "$(id -u)" = 0 ] || {
        echo "SKIP: needs root to $1"
        exit 77
    }
}
