#!/bin/bash
# The idle host on a real GNOME compositor: mutter, headless with one virtual
# monitor, on a session bus of its own, run by the test user. The host takes
# mutter's own idle monitor; the show comes once the session has been idle
# for the timeout, as a Wayland client of mutter, and a key sent through
# mutter's remote-desktop interface ends it; the idle time reset through the
# idle monitor puts the next show off by a whole timeout; SIGTERM ends the
# host and its show.
#   idle_mutter.sh <tsukimi3-idle> <TSUKIMI3.SCR> <remote_keys>
set -u
host_program=$(realpath "$1")
program=$(realpath "$2")
remote_keys=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/lib.sh"
. "$here/../e2e/wayland_lib.sh"
. "$here/idle_lib.sh"
require_tools mutter dbus-daemon gdbus setpriv
needs_root "run the compositor as a user of its own"
host= mutter_pid= keys_pid=
cleanup() {
    { exec 7>&- 8<&-; } 2>/dev/null
    [ -n "$host" ] && kill "$host" 2>/dev/null
    [ -n "$keys_pid" ] && kill "$keys_pid" 2>/dev/null
    [ -n "$mutter_pid" ] && { kill "$mutter_pid" 2>/dev/null; wait "$mutter_pid" 2>/dev/null; }
    stop_bus
    [ -n "${W_DIR:-}" ] && rm -rf "$W_DIR"
}
trap cleanup EXIT

mutter_session_folders
write_settings "[Screen Option]" "opSpeed=0" "opRmusic=0" "[Bmp Data]" "[Midi Wave Data]"
chown -R "$E2E_UID:$E2E_GID" "$W_HOME" "$W_RUN"
host_program=$(user_readable "$host_program")
program=$(user_readable "$program")
remote_keys=$(user_readable "$remote_keys")

out=$(as_user dbus-daemon --session --fork --print-address=1 --print-pid=1) || fail "dbus-daemon"
bus=$(echo "$out" | sed -n 1p)
BUS_PID=$(echo "$out" | sed -n 2p)
on_bus() { as_user env DBUS_SESSION_BUS_ADDRESS="$bus" "$@"; }
# ResetIdletime answers only with MUTTER_DEBUG_RESET_IDLETIME set.
spawn_as_user mutter_pid "$W_DIR/mutter.log" env DBUS_SESSION_BUS_ADDRESS="$bus" MUTTER_DEBUG_RESET_IDLETIME=1 \
    mutter --headless --virtual-monitor 1280x720 --wayland --no-x11
monitor_up() {
    on_bus gdbus call --session --dest org.gnome.Mutter.IdleMonitor \
        --object-path /org/gnome/Mutter/IdleMonitor/Core --method org.gnome.Mutter.IdleMonitor.GetIdletime \
        >/dev/null 2>&1 && [ -S "$W_RUN/wayland-0" ]
}
wait_until 20 monitor_up || { cat "$W_DIR/mutter.log" >&2; fail "mutter did not start"; }
reset_idle() {
    on_bus gdbus call --session --dest org.gnome.Mutter.IdleMonitor \
        --object-path /org/gnome/Mutter/IdleMonitor/Core --method org.gnome.Mutter.IdleMonitor.ResetIdletime \
        >/dev/null || fail "ResetIdletime"
}

# The keyboard: a remote-desktop session, there for the whole test.
mkfifo "$W_DIR/keys.in" "$W_DIR/keys.out"
chown "$E2E_UID:$E2E_GID" "$W_DIR/keys.in" "$W_DIR/keys.out"
session_command
"${SESSION[@]}" DBUS_SESSION_BUS_ADDRESS="$bus" "$remote_keys" <"$W_DIR/keys.in" >"$W_DIR/keys.out" \
    2>>"$W_DIR/keys.log" &
keys_pid=$!
exec 7>"$W_DIR/keys.in" 8<"$W_DIR/keys.out"
read -r answer <&8 || fail "the remote-desktop client did not start"
[ "$answer" = ready ] || fail "the remote-desktop client: $answer"
key() {
    echo "key $1" >&7
    read -r answer <&8 || fail "the remote-desktop client ended"
    [ "$answer" = ok ] || fail "key $1: $answer"
}

N=3
log="$W_DIR/host.log"
reset_idle
quiet_from=$(now)
spawn_as_user host "$log" env DBUS_SESSION_BUS_ADDRESS="$bus" QT_QPA_PLATFORM=wayland SDL_AUDIODRIVER=dummy \
    QT_LOGGING_RULES=$SHOW_END_RULES \
    "$host_program" --timeout $N --show "$program"
wait_log "$log" "idle time from GNOME's org.gnome.Mutter.IdleMonitor" 1 10
wait_log "$log" "show started" 1 $((N + 10))
shown=$(now)
at_least "$quiet_from" "$shown" "$(awk -v n=$N 'BEGIN { print n - 0.3 }')" \
    || fail "the show came $(seconds_between "$quiet_from" "$shown") s after the host started on a reset idle time, before $N s"
show=$(last_show_pid "$log")
# The show's window has the keyboard once mutter has mapped it; until then
# a key is lost, and the show goes on.
ended() { key 0xffe1 && gone "$show" 1; }
wait_until 10 ended || fail "a key did not end the show on mutter"
wait_log "$log" "show ended, status 0" 1 5
# The show's own line (its standard error is the host's): Shift ended it.
grep -q "^tsukimi3\.show\.end: ended by the key Shift$" "$log" || { cat "$log"; fail "the show did not end by the key"; }

# A reset of the idle time puts the next show off by a whole timeout.
reset_idle
quiet_from=$(now)
wait_log "$log" "show started" 2 $((N + 10))
shown=$(now)
at_least "$quiet_from" "$shown" "$(awk -v n=$N 'BEGIN { print n - 0.3 }')" \
    || fail "the second show came $(seconds_between "$quiet_from" "$shown") s after the reset, before $N s"
show=$(last_show_pid "$log")
kill -TERM "$host"
wait_exit "$host" 2 || fail "the host did not end on SIGTERM"
host=
gone "$show" 1 || fail "the show outlived its host"
echo "idle host on mutter: the show after the idle monitor's timeout, ended by a key, and again after a reset"
