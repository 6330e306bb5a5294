#!/bin/bash
# The idle host where GNOME keeps the idle time and the inhibitors, against a
# scripted stand-in for GNOME on a session bus of its own (GNOME's session
# manager, with its inhibitors, runs only in a whole GNOME session; mutter's
# own idle monitor is tested on mutter in idle_mutter.sh): the host
# takes GNOME's idle monitor over the X server's idle time, starts the show
# when the idle watch fires, watches for input after it, asks the session
# manager before each show and hears when its inhibitor goes.
#   idle_gnome.sh <tsukimi3-idle> <TSUKIMI3.SCR> <fake_gnome>
set -u
host_program=$1
program=$2
fake=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/lib.sh"
. "$here/idle_lib.sh"
require_tools dbus-daemon xdotool Xvfb
host= fake_pid=
trap 'exec 5>&-; [ -n "$host" ] && kill $host 2>/dev/null; [ -n "$fake_pid" ] && kill $fake_pid 2>/dev/null;
    stop_bus; stop_xvfb; rm -rf "${E2E_HOME:-/nonexistent}"' EXIT

SCREEN_SIZE=800x600
start_xvfb "$SCREEN_SIZE"
private_home
write_settings "[Screen Option]" "opSpeed=0" "[Bmp Data]" "[Midi Wave Data]"
start_bus
gnome="$E2E_HOME/gnome.log"
log="$E2E_HOME/host.log"
mkfifo "$E2E_HOME/gnome.in"
"$fake" <"$E2E_HOME/gnome.in" >"$gnome" &
fake_pid=$!
exec 5>"$E2E_HOME/gnome.in"
wait_log "$gnome" "^Ready" 1 10
# tell COMMAND: one command to the stand-in, answered.
tell() {
    local done
    done=$(log_count "$gnome" "^done $1\$")
    echo "$1" >&5
    wait_log "$gnome" "^done $1\$" $((done + 1)) 5
}

"$host_program" --timeout 3 --show "$program" 2>"$log" &
host=$!
wait_log "$log" "idle time from GNOME's org.gnome.Mutter.IdleMonitor" 1 10
wait_log "$log" "inhibitors asked of GNOME's org.gnome.SessionManager" 1 5
grep -q "^AddIdleWatch 3000$" "$gnome" || { cat "$gnome"; fail "no idle watch at the timeout"; }

# The idle watch: a show over the screen; input after it: the next idle
# time may have its show.
tell idle
wait_log "$log" "show started" 1 5
show=$(last_show_pid "$log")
wait_window "$show" >/dev/null || fail "no show window after the idle watch fired"
wait_log "$gnome" "^AddUserActiveWatch$" 1 5
xdotool key shift
gone "$show" 3 || fail "a key did not end the show"
tell active

# GNOME's inhibitor holds the next show off until it goes.
tell inhibit
tell idle
wait_log "$log" "an inhibitor holds the show off" 1 5
grep -q "^IsInhibited 8 yes$" "$gnome" || { cat "$gnome"; fail "the session manager was not asked"; }
[ "$(log_count "$log" "show started")" = 1 ] || fail "a show started while GNOME inhibited it"
tell uninhibit
wait_log "$log" "show started" 2 5
show=$(last_show_pid "$log")
wait_window "$show" >/dev/null || fail "no show window after the inhibitor went"

# SIGTERM: host and show end; the host's watches go with it.
kill -TERM "$host"
wait_exit "$host" 2 || fail "the host did not end on SIGTERM"
host=
gone "$show" 1 || fail "the show outlived its host"
wait_log "$gnome" "^RemoveWatch " 1 5
echo "idle host with GNOME's interfaces: ok"
