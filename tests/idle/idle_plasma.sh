#!/bin/bash
# The idle host on a Plasma-like session bus, against a scripted stand-in
# for Plasma's screen locker (it owns org.freedesktop.ScreenSaver) and its
# power management (org.kde.Solid.PowerManagement.PolicyAgent), with no
# logind: an inhibition of the screen's idle actions holds the show off
# until it goes; the locker's ActiveChanged(true) ends a running show, and
# the next comes a timeout after the unlock; with --lock-after and no
# logind the host asks the locker's own Lock, and the lock that follows ends
# the show.
#   idle_plasma.sh <tsukimi3-idle> <TSUKIMI3.SCR> <fake_screensaver>
set -u
host_program=$1
program=$2
fake=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/lib.sh"
. "$here/idle_lib.sh"
require_tools dbus-daemon xdotool Xvfb
host=
cleanup() {
    [ -n "${saver_fd:-}" ] && exec {saver_fd}>&-
    [ -n "$host" ] && kill "$host" 2>/dev/null && wait "$host" 2>/dev/null
    [ -n "${STANDIN_PIDS:-}" ] && kill $STANDIN_PIDS 2>/dev/null
    stop_bus
    stop_xvfb
    rm -rf "${E2E_HOME:-/nonexistent}"
}
trap cleanup EXIT

SCREEN_SIZE=800x600
N=2
start_xvfb "$SCREEN_SIZE"
private_home
write_settings "[Screen Option]" "opSpeed=0" "[Bmp Data]" "[Midi Wave Data]"
start_bus
no_system_bus "$E2E_HOME"
start_standin saver "$fake" --plasma --locks-on-request
saver="$E2E_HOME/saver.log"
log="$E2E_HOME/host.log"

# start_host [ARG...]: the host with a 2 s timeout, its log in $log.
start_host() {
    : >"$log"
    "$host_program" --timeout $N --show "$program" "$@" 2>"$log" &
    host=$!
    wait_log "$log" "the lock from the desktop's org.freedesktop.ScreenSaver" 1 10
}
stop_host() {
    kill -TERM "$host"
    wait_exit "$host" 2 || fail "the host did not end on SIGTERM"
    host=
}
next_show() {
    wait_log "$log" "show started" "$1" $((N + 10))
    local pid
    pid=$(last_show_pid "$log")
    wait_window "$pid" >/dev/null || fail "show $1 (pid $pid) has no window over the screen"
    echo "$pid"
}

# 1. Plasma's inhibition holds the show off until it goes.
instruct saver inhibit
start_host
grep -q "inhibitors asked of Plasma's org.kde.Solid.PowerManagement.PolicyAgent" "$log" \
    || { cat "$log"; fail "the host does not ask Plasma's power management"; }
grep -q "^GetActive$" "$saver" || fail "the host did not ask whether the session is locked"
wait_log "$log" "an inhibitor holds the show off" 1 $((N + 10))
grep -q "^HasInhibition 4 yes$" "$saver" || { cat "$saver"; fail "the screen's idle actions were not asked about"; }
[ "$(log_count "$log" "show started")" = 0 ] || fail "a show started while Plasma inhibited it"
instruct saver uninhibit
released=$(now)
show=$(next_show 1)
at_most "$released" "$(now)" 2 || fail "the show came late after the inhibition went"

# 2. The locker locks: the show ends; the unlock: the next a timeout later.
instruct saver lock
gone "$show" 1 || fail "ActiveChanged(true) did not end the show within a second"
instruct saver unlock
unlocked=$(now)
show=$(next_show 2)
at_least "$unlocked" "$(now)" $((N - 1)).7 || fail "the show came sooner than a timeout after the unlock"
grep -q "^Inhibit" "$saver" && fail "somebody took an inhibitor from the locker"
stop_host
gone "$show" 1 || fail "the show outlived its host"

# 3. --lock-after without logind: the locker's own Lock, and its lock ends the show.
instruct saver unlock
start_host --lock-after 1
show=$(next_show 1)
wait_log "$saver" "^Lock$" 1 4
wait_log "$log" "asked the desktop's org.freedesktop.ScreenSaver to lock" 1 2
gone "$show" 1 || fail "the lock that the host asked for did not end the show"
stop_host
echo "idle host on Plasma's interfaces: ok"
