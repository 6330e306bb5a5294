# Shared by the end-to-end scripts: a private X server and a private home.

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
# the pattern TITLE (of process PID when given); prints its id.
wait_named() {
    for _ in $(seq 1 200); do
        w=$(xdotool search --onlyvisible ${2:+--pid "$2"} --name "$1" 2>/dev/null | head -1)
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

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
