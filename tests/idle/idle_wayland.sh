#!/bin/bash
# The idle host on a headless sway (1.7: org_kde_kwin_idle), with a session
# bus of its own and a 3-second timeout: the show comes once the seat has had
# no input for the timeout (not before) and covers both outputs, a key ends
# it, and SIGTERM ends the host.
#   idle_wayland.sh <tsukimi3-idle> <TSUKIMI3.SCR> <wlinput>
set -u
host_program=$(realpath "$1")
program=$(realpath "$2")
WLINPUT=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/lib.sh"
. "$here/../e2e/wayland_lib.sh"
. "$here/idle_lib.sh"
require_sway dbus-daemon
host=
trap '[ -n "$host" ] && kill $host 2>/dev/null; stop_bus; stop_sway' EXIT

start_sway
host_program=$(user_readable "$host_program")
program=$(user_readable "$program")
GREEN="0 255 0"
write_settings "[Screen Option]" "opBackColor=65280" "opBackColor2=0" "opSpeed=0" "opRmusic=0" "[Bmp Data]" \
    "[Midi Wave Data]"
chown -R "$E2E_UID" "$W_HOME"
out=$(as_user dbus-daemon --session --fork --print-address=1 --print-pid=1) || fail "dbus-daemon"
bus_address=$(echo "$out" | sed -n 1p)
BUS_PID=$(echo "$out" | sed -n 2p)

N=3
log="$W_DIR/host.log"
pointer_move 200 200
spawn_as_user host "$log" env DBUS_SESSION_BUS_ADDRESS="$bus_address" QT_QPA_PLATFORM=wayland \
    SDL_AUDIODRIVER=dummy "$host_program" --timeout $N --show "$program"
wait_log "$log" "idle time from the compositor's org_kde_kwin_idle" 1 10
grep -q "inhibitors served by this host" "$log" || { cat "$log"; fail "the host does not serve the inhibitors"; }
key a
quiet_from=$(now)
wait_log "$log" "show started" 1 $((N + 10))
wait_pixel $OUT1 640 360 "$GREEN" && wait_pixel $OUT2 512 384 "$GREEN" || fail "the show does not cover the outputs"
shown=$(now)
at_least "$quiet_from" "$shown" "$(awk -v n=$N 'BEGIN { print n - 0.3 }')" \
    || fail "the show came $(seconds_between "$quiet_from" "$shown") s after the last key, before $N s"
show=$(last_show_pid "$log")
key Shift_L
gone "$show" 5 || fail "a key did not end the show"
wait_log "$log" "show ended, status 0" 1 5
wait_pixel $OUT1 640 360 "$WALLPAPER" || fail "the show's windows stayed after it ended"
kill -TERM "$host"
wait_exit "$host" 2 || fail "the host did not end on SIGTERM"
host=
echo "idle host on sway: the show came $(seconds_between "$quiet_from" "$shown") s after the last key (timeout $N s), and a key ended it"
