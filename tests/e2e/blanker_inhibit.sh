#!/bin/bash
# Started by hand on a desktop with its own blanker, the show asks the
# blanker to hold off while it runs and gives the request back when it ends;
# without a session bus it runs all the same.
set -u
program=$1
fake=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
command -v dbus-daemon >/dev/null || { echo "dbus-daemon is not installed"; exit 77; }
trap 'kill ${bus_pid:-} ${fake_pid:-} 2>/dev/null; stop_xvfb; rm -rf "${E2E_HOME:-/nonexistent}"' EXIT

SCREEN_SIZE=800x600
start_xvfb "$SCREEN_SIZE"
private_home
write_settings "[Screen Option]" "opSpeed=0" "[Bmp Data]" "[Midi Wave Data]"

# 1. No session bus: the show runs and ends as usual.
unset DBUS_SESSION_BUS_ADDRESS
"$program" /s &
pid=$!
wait_window $pid >/dev/null || fail "no show without a session bus"
kill -TERM $pid
wait_exit $pid 3 || fail "show without a session bus did not end cleanly"

# 2. A private session bus with a blanker on it.
out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || fail "dbus-daemon"
export DBUS_SESSION_BUS_ADDRESS=$(echo "$out" | sed -n 1p)
bus_pid=$(echo "$out" | sed -n 2p)
"$fake" >"$E2E_HOME/calls" &
fake_pid=$!
for _ in $(seq 1 100); do grep -q Ready "$E2E_HOME/calls" && break; sleep 0.05; done
grep -q Ready "$E2E_HOME/calls" || fail "the fake blanker did not start"

"$program" /s &
pid=$!
wait_window $pid >/dev/null || fail "no show window"
for _ in $(seq 1 60); do grep -q '^Inhibit' "$E2E_HOME/calls" && break; sleep 0.05; done
grep -q '^Inhibit TSUKIMI3 ' "$E2E_HOME/calls" || { cat "$E2E_HOME/calls"; fail "the show did not ask the blanker to hold off"; }
xdotool key shift
wait_exit $pid 3 || fail "the show did not end on Shift"
for _ in $(seq 1 60); do grep -qE '^(UnInhibit 42|Gone)' "$E2E_HOME/calls" && break; sleep 0.05; done
grep -q '^UnInhibit 42' "$E2E_HOME/calls" || { cat "$E2E_HOME/calls"; fail "the inhibition was not given back"; }
echo "blanker inhibit: ok"
