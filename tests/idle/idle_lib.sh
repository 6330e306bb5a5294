# Shared by the idle host's end-to-end scripts; lib.sh first.

# start_bus: a private session bus for this test, ended by stop_bus.
start_bus() {
    local out
    out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || fail "dbus-daemon"
    export DBUS_SESSION_BUS_ADDRESS=$(echo "$out" | sed -n 1p)
    BUS_PID=$(echo "$out" | sed -n 2p)
}

stop_bus() {
    [ -n "${BUS_PID:-}" ] && kill "$BUS_PID" 2>/dev/null
    BUS_PID=
}

# start_system_bus FOLDER: a private system bus with the small policy of
# system_bus.conf, its socket in FOLDER, ended by stop_system_bus; the host
# and the stand-ins find it through DBUS_SYSTEM_BUS_ADDRESS.
start_system_bus() {
    local out
    out=$(dbus-daemon --config-file="$(dirname "${BASH_SOURCE[0]}")/system_bus.conf" \
        --address="unix:path=$1/system_bus_socket" --fork --print-address=1 --print-pid=1) || fail "dbus-daemon (system)"
    export DBUS_SYSTEM_BUS_ADDRESS=$(echo "$out" | sed -n 1p)
    SYSTEM_BUS_PID=$(echo "$out" | sed -n 2p)
}

stop_system_bus() {
    [ -n "${SYSTEM_BUS_PID:-}" ] && kill "$SYSTEM_BUS_PID" 2>/dev/null
    SYSTEM_BUS_PID=
}

# no_system_bus FOLDER: the host finds no system bus (and no logind) here,
# whatever the machine runs.
no_system_bus() {
    export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$1/no_system_bus"
}

# start_standin NAME PROGRAM [ARG...]: PROGRAM in the background, its
# commands through a pipe, its output in $E2E_HOME/NAME.log; waits for its
# "Ready". Sets STANDIN_PIDS (for the caller's cleanup).
start_standin() {
    local name=$1
    shift
    mkfifo "$E2E_HOME/$name.in"
    "$@" <"$E2E_HOME/$name.in" >"$E2E_HOME/$name.log" &
    STANDIN_PIDS="${STANDIN_PIDS:-} $!"
    eval "exec {${name}_fd}>\"\$E2E_HOME/\$name.in\""
    wait_log "$E2E_HOME/$name.log" "^Ready" 1 10
}

# instruct NAME COMMAND: one command to the stand-in NAME, answered.
instruct() {
    local fd="${1}_fd" done
    done=$(log_count "$E2E_HOME/$1.log" "^done $2\$")
    echo "$2" >&"${!fd}"
    wait_log "$E2E_HOME/$1.log" "^done $2\$" $((done + 1)) 5
}

# log_count FILE PATTERN: how many lines of FILE match the extended pattern.
log_count() {
    grep -cE -- "$2" "$1" 2>/dev/null
}

# wait_log FILE PATTERN COUNT SECONDS: waits until COUNT lines of FILE match
# PATTERN; fails the test (with the file) when they do not in time.
wait_log() {
    for _ in $(seq 1 $(($4 * 20))); do
        [ "$(log_count "$1" "$2")" -ge "$3" ] && return 0
        sleep 0.05
    done
    cat "$1" >&2
    fail "no line '$2' (number $3) in $(basename "$1") within $4 s"
}

# last_show_pid FILE: the process id of the last show the host started.
last_show_pid() {
    sed -n 's/.*show started: .*, pid \([0-9]*\)$/\1/p' "$1" | tail -1
}

# gone PID SECONDS: waits until no process PID runs (a zombie counts as gone).
gone() {
    for _ in $(seq 1 $(($2 * 20))); do
        [ -d "/proc/$1" ] || return 0
        [ "$(awk '/^State/ {print $2}' "/proc/$1/status" 2>/dev/null)" = Z ] && return 0
        sleep 0.05
    done
    return 1
}

now() { date +%s.%N; }

# at_least A B SECONDS: true when B came SECONDS or more after A.
at_least() { awk -v a="$1" -v b="$2" -v n="$3" 'BEGIN { exit !(b - a >= n) }'; }
# at_most A B SECONDS: true when B came no more than SECONDS after A.
at_most() { awk -v a="$1" -v b="$2" -v n="$3" 'BEGIN { exit !(b - a <= n) }'; }
seconds_between() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }

# require_tools TOOL...: ends the test as skipped (77) unless every TOOL is installed.
require_tools() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null || missing_tool "$tool"
    done
}

# mutter_session_folders: the folders of a session whose compositor the
# test user runs (W_DIR, its home and runtime folder, and the W_ names that
# wayland_lib.sh reads), with HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR
# exported; the caller hands them to the user once written. wayland_lib.sh
# first.
mutter_session_folders() {
    ensure_user
    E2E_UID=$(id -u "$E2E_USER") E2E_GID=$(id -g "$E2E_USER")
    W_DIR=$(mktemp -d)
    chmod 755 "$W_DIR"
    W_HOME="$W_DIR/home" W_RUN="$W_DIR/run" W_WAYLAND=wayland-0 W_SWAYSOCK= W_X11=
    mkdir -p "$W_HOME/config/tsukimi3" "$W_RUN"
    chmod 700 "$W_RUN"
    export HOME="$W_HOME" XDG_CONFIG_HOME="$W_HOME/config" XDG_RUNTIME_DIR="$W_RUN"
}
