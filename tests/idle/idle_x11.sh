#!/bin/bash
# The idle host on a bare X server with a session bus of its own and a
# 3-second timeout: no show before the timeout, then a show that covers the
# screen; a key ends it and another comes after 3 s more without input; a
# player's inhibitor holds the show off until it is given back or its player
# leaves the bus; a second host is refused; SIGTERM ends the host and its
# show within a second; a show that crashes does not end the host.
#   idle_x11.sh <tsukimi3-idle> <TSUKIMI3.SCR> <inhibit_client>
set -u
host_program=$1
program=$2
client=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/lib.sh"
. "$here/idle_lib.sh"
require_tools dbus-daemon xdotool Xvfb
host= client_pid=
cleanup() {
    exec 5>&- 6<&- 2>/dev/null
    [ -n "$client_pid" ] && kill "$client_pid" 2>/dev/null
    [ -n "$host" ] && kill "$host" 2>/dev/null && wait "$host" 2>/dev/null
    stop_bus
    stop_xvfb
    rm -rf "${E2E_HOME:-/nonexistent}"
}
trap cleanup EXIT

SCREEN_SIZE=800x600
N=3
start_xvfb "$SCREEN_SIZE"
private_home
write_settings "[Screen Option]" "opSpeed=0" "[Bmp Data]" "[Midi Wave Data]"
start_bus
log="$E2E_HOME/host.log"

# start_host [ARG...]: the host with a 3 s timeout, its log in $log.
start_host() {
    : >"$log"
    "$host_program" --timeout $N "$@" 2>"$log" &
    host=$!
    wait_log "$log" "idle time from the X server's XScreenSaver extension" 1 10
}

# show_after SINCE COUNT: waits for the host's COUNT-th show and its window
# over the whole screen, no sooner than the timeout after SINCE (the last
# input); prints the show's pid.
show_after() {
    wait_log "$log" "show started" "$2" $((N + 10))
    local shown pid
    shown=$(now)
    pid=$(last_show_pid "$log")
    wait_window "$pid" >/dev/null || fail "show $2 (pid $pid) has no window over the screen"
    at_least "$1" "$shown" "$(awk -v n=$N 'BEGIN { print n - 0.3 }')" \
        || fail "show $2 came $(seconds_between "$1" "$shown") s after the last input, before $N s"
    echo "show $2 came $(seconds_between "$1" "$shown") s after the last input" >&2
    echo "$pid"
}

# key_ends PID: a key ends the show; prints when it was pressed.
key_ends() {
    local pressed
    pressed=$(now)
    xdotool key shift
    gone "$1" 3 || fail "a key did not end the show $1"
    echo "$pressed"
}

# 1. The timeout, the show, a key, and the next show.
start_host --show "$program"
grep -q "inhibitors served by this host" "$log" || { cat "$log"; fail "the host does not serve the inhibitors"; }
xdotool mousemove 100 100
input=$(now)
show=$(show_after "$input" 1)
input=$(key_ends "$show")
show=$(show_after "$input" 2)

# 2. A second host in the same session is refused while the first runs.
"$host_program" --timeout $N --show "$program" 2>"$E2E_HOME/second.log"
status=$?
[ $status = 1 ] && grep -q "another tsukimi3-idle runs" "$E2E_HOME/second.log" \
    || { cat "$E2E_HOME/second.log"; fail "a second host was not refused (status $status)"; }
kill -0 "$host" || fail "the first host ended with the second"

# 3. An inhibitor holds the show off until it is given back.
mkfifo "$E2E_HOME/client.in" "$E2E_HOME/client.out"
"$client" <"$E2E_HOME/client.in" >"$E2E_HOME/client.out" &
client_pid=$!
exec 5>"$E2E_HOME/client.in" 6<"$E2E_HOME/client.out"
read -r answer <&6 && [ "$answer" = ready ] || fail "the inhibiting client did not start: $answer"
echo inhibit >&5
read -r answer cookie <&6 && [ "$answer" = cookie ] || fail "Inhibit: $answer $cookie"
input=$(key_ends "$show")
held=$(log_count "$log" "an inhibitor holds the show off")
wait_log "$log" "an inhibitor holds the show off" $((held + 1)) $((N + 10))
[ "$(log_count "$log" "show started")" = 2 ] || fail "a show started while an inhibitor held it off"
echo "uninhibit $cookie" >&5
read -r answer <&6 && [ "$answer" = ok ] || fail "UnInhibit: $answer"
released=$(now)
wait_log "$log" "show started" 3 5
at_most "$released" "$(now)" 2 || fail "the show came late after UnInhibit"
show=$(last_show_pid "$log")
wait_window "$show" >/dev/null || fail "no show window after UnInhibit"

# 4. ... or until its player leaves the bus without giving it back.
echo inhibit >&5
read -r answer cookie <&6 && [ "$answer" = cookie ] || fail "Inhibit: $answer $cookie"
input=$(key_ends "$show")
wait_log "$log" "an inhibitor holds the show off" $((held + 2)) $((N + 10))
exec 5>&- 6<&-
wait "$client_pid"
client_pid=
wait_log "$log" "released: .* left the bus" 1 5
wait_log "$log" "show started" 4 5
show=$(last_show_pid "$log")
wait_window "$show" >/dev/null || fail "no show window after the player left"

# 5. SIGTERM ends the host and its show within a second.
asked=$(now)
kill -TERM "$host"
wait_exit "$host" 2 || fail "the host did not end on SIGTERM"
host=
gone "$show" 1 || fail "the show $show outlived its host"
at_most "$asked" "$(now)" 1 || fail "the host and its show took $(seconds_between "$asked" "$(now)") s to end"

# 6. A show that crashes: the host says so and goes on waiting.
cat >"$E2E_HOME/crash.sh" <<'SCRIPT'
#!/bin/sh
kill -SEGV $$
SCRIPT
chmod +x "$E2E_HOME/crash.sh"
start_host --show "$E2E_HOME/crash.sh"
xdotool mousemove 200 200
wait_log "$log" "show ended by signal 11" 1 $((N + 10))
kill -0 "$host" || fail "the host ended with its show"
xdotool mousemove 300 300
wait_log "$log" "show ended by signal 11" 2 $((N + 10))
kill -TERM "$host"
wait_exit "$host" 2 || fail "the host did not end on SIGTERM"
host=
echo "idle host on X11: ok"
