#!/bin/bash
# The idle host where GNOME keeps the idle time and the inhibitors, against a
# scripted stand-in for GNOME on a session bus of its own (GNOME's session
# manager, with its inhibitors, runs only in a whole GNOME session; mutter's
# own idle monitor is tested on mutter in idle_mutter.sh): the host
# takes GNOME's idle monitor over the X server's idle time, starts the show
# when the idle watch fires, watches for input after it, asks the session
# manager before each show and hears when its inhibitor goes; GNOME's
# screen shield ends the show, and after it has gone the next show comes a
# timeout later; by default the timeout is half of GNOME's idle delay (from
# a scripted gsettings), and the log names both figures.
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
no_system_bus "$E2E_HOME"
# GNOME's settings, scripted: a blank after 120 s.
mkdir "$E2E_HOME/bin"
printf '#!/bin/sh\n[ "$*" = "get org.gnome.desktop.session idle-delay" ] && echo "uint32 120"\n' >"$E2E_HOME/bin/gsettings"
chmod +x "$E2E_HOME/bin/gsettings"
export PATH="$E2E_HOME/bin:$PATH" XDG_CURRENT_DESKTOP=GNOME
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
grep -q "the show after 3 s (--timeout; GNOME's idle-delay of 120 s)" "$log" \
    || { cat "$log"; fail "the log does not name the timeout and GNOME's delay"; }
wait_log "$log" "inhibitors asked of GNOME's org.gnome.SessionManager" 1 5
wait_log "$log" "the lock from GNOME's org.gnome.ScreenSaver" 1 5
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

# GNOME's shield comes down: the show ends; when it has gone, the next show
# comes a timeout later, with no new idle watch.
tell lock
gone "$show" 1 || fail "GNOME's ActiveChanged(true) did not end the show within a second"
tell unlock
unlocked=$(now)
wait_log "$log" "show started" 3 6
at_least "$unlocked" "$(now)" 2.7 || fail "the show came sooner than a timeout after the unlock"
show=$(last_show_pid "$log")
wait_window "$show" >/dev/null || fail "no show window after the unlock"

# SIGTERM: host and show end; the host's watches go with it.
kill -TERM "$host"
wait_exit "$host" 2 || fail "the host did not end on SIGTERM"
host=
gone "$show" 1 || fail "the show outlived its host"
wait_log "$gnome" "^RemoveWatch " 1 5

# Without --timeout: half of GNOME's idle delay.
: >"$log"
"$host_program" --show "$program" 2>"$log" &
host=$!
wait_log "$log" "the show after 60 s \(half of GNOME's idle-delay of 120 s, at least 30 s\)" 1 10
wait_log "$gnome" "^AddIdleWatch 60000$" 1 5
kill -TERM "$host"
wait_exit "$host" 2 || fail "the host did not end on SIGTERM"
host=
echo "idle host with GNOME's interfaces: ok"
