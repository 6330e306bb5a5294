#!/bin/bash
# The idle host and the session's lock, against a scripted stand-in for
# logind on a private system bus (and a session bus of its own, on which the
# host serves the screen-saver interface): logind's Lock signal ends a
# running show; with --lock-after 3 the host asks logind's Session.Lock
# about 3 s into the show, ends the show within a second once LockedHint
# reports the lock (but not on the Lock signal that its own request
# brings), starts no show while the session stays locked, and one a timeout
# after the unlock; a Lock that no locker reports leaves the show on, and
# the host says so.
#   idle_logind.sh <tsukimi3-idle> <TSUKIMI3.SCR> <fake_logind>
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
    [ -n "${logind_fd:-}" ] && exec {logind_fd}>&-
    [ -n "$host" ] && kill "$host" 2>/dev/null && wait "$host" 2>/dev/null
    [ -n "${STANDIN_PIDS:-}" ] && kill $STANDIN_PIDS 2>/dev/null
    stop_bus
    stop_system_bus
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
start_system_bus "$E2E_HOME"
start_standin logind "$fake"
logind="$E2E_HOME/logind.log"
log="$E2E_HOME/host.log"

# start_host [ARG...]: the host with a 2 s timeout, its log in $log.
start_host() {
    : >"$log"
    "$host_program" --timeout $N --show "$program" "$@" 2>"$log" &
    host=$!
    wait_log "$log" "the lock from logind's session .*/session/c1" 1 10
}
stop_host() {
    kill -TERM "$host"
    wait_exit "$host" 2 || fail "the host did not end on SIGTERM"
    host=
}
# next_show COUNT: waits for the host's COUNT-th show and its window; prints its pid.
next_show() {
    wait_log "$log" "show started" "$1" $((N + 10))
    local pid
    pid=$(last_show_pid "$log")
    wait_window "$pid" >/dev/null || fail "show $1 (pid $pid) has no window over the screen"
    echo "$pid"
}

# 1. Somebody locks the session ("loginctl lock-session"): the show ends.
start_host
show=$(next_show 1)
instruct logind signal-lock
gone "$show" 1 || fail "logind's Lock signal did not end the show"
grep -q "^Lock$" "$logind" && fail "the host asked for a lock without --lock-after"
stop_host

# 2. --lock-after 3: the request about 3 s into the show; the lock, when
# reported, ends the show.
start_host --lock-after 3
grep -q "asked to lock after 3 s of show" "$log" || { cat "$log"; fail "the start-up line does not name --lock-after"; }
show=$(next_show 1)
started=$(now)
wait_log "$logind" "^Lock$" 1 6
asked=$(now)
at_least "$started" "$asked" 2.5 && at_most "$started" "$asked" 4 \
    || fail "Session.Lock came $(seconds_between "$started" "$asked") s into the show, not about 3 s"
echo "Session.Lock came $(seconds_between "$started" "$asked") s into the show" >&2
wait_log "$log" "asked logind's session .* to lock" 1 2
kill -0 "$show" || fail "the Lock signal of the host's own request ended the show before any lock"
locked=$(now)
instruct logind lock
gone "$show" 1 || fail "the show outlived the reported lock by more than a second"
echo "the show ended $(seconds_between "$locked" "$(now)") s after the lock" >&2

# 3. No show while the session stays locked, even after input and a new idle time.
xdotool mousemove 200 200
wait_log "$log" "idle, but the session is locked: no show" 1 $((N + 10))
[ "$(log_count "$log" "show started")" = 1 ] || fail "a show started while the session was locked"

# 4. The unlock: the next show a whole timeout later, without input.
instruct logind unlock
unlocked=$(now)
show=$(next_show 2)
shown=$(now)
at_least "$unlocked" "$shown" $((N - 1)).7 || fail "the show came $(seconds_between "$unlocked" "$shown") s after the unlock"
echo "the show came $(seconds_between "$unlocked" "$shown") s after the unlock" >&2

# 5. A Lock that no locker reports: the host says so, and the show goes on.
wait_log "$logind" "^Lock$" 2 6
wait_log "$log" "no locker answered within 5 s" 1 8
kill -0 "$show" || fail "the show ended though no lock was reported"
[ "$(log_count "$log" "show started")" = 2 ] || fail "the show was started again"
stop_host
gone "$show" 1 || fail "the show outlived its host"
echo "idle host and logind's lock: ok"
