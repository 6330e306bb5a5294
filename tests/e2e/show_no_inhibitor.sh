#!/bin/bash
# The show leaves the lock to the desktop: on a session bus whose screen
# locker owns org.freedesktop.ScreenSaver (as Plasma's does), a whole show,
# from its window to its end on a key, makes no call there, so it holds no
# inhibitor that would keep the session from locking. Without a session bus
# it runs all the same.
#   show_no_inhibitor.sh <TSUKIMI3.SCR> <fake_screensaver>
set -u
program=$1
fake=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
command -v dbus-daemon >/dev/null && command -v gdbus >/dev/null || missing_tool "dbus-daemon or gdbus"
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

# 2. A private session bus with the locker on it.
out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || fail "dbus-daemon"
export DBUS_SESSION_BUS_ADDRESS=$(echo "$out" | sed -n 1p)
bus_pid=$(echo "$out" | sed -n 2p)
calls="$E2E_HOME/calls"
"$fake" </dev/null >"$calls" &
fake_pid=$!
wait_until 5 grep -q '^Ready' "$calls" || fail "the stand-in locker did not start"

"$program" /s &
pid=$!
wait_window $pid >/dev/null || fail "no show window"
xdotool key shift
wait_exit $pid 3 || fail "the show did not end on Shift"
# A call of our own after the show has gone: the bus hands the locker
# whatever the show sent before this.
gdbus call --session --dest org.freedesktop.ScreenSaver --object-path /org/freedesktop/ScreenSaver \
    --method org.freedesktop.ScreenSaver.GetActive >/dev/null || fail "the stand-in locker does not answer"
wait_until 5 grep -q '^GetActive' "$calls" || fail "the stand-in locker did not record the call"
[ "$(sed -n '2p' "$calls")" = GetActive ] || { cat "$calls"; fail "the show called the screen locker"; }
echo "show with a screen locker on the bus: no inhibitor, no call"
