#!/bin/bash
# swayidle as the idle host on Wayland: with "swayidle -w timeout N
# 'TSUKIMI3.SCR /s'", the show starts once the seat has had no input for N
# seconds (not before), covers both outputs, and the next key ends it.
set -u
program=$(realpath "$1")
WLINPUT=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/wayland_lib.sh"
require_sway swayidle
trap '[ -n "${idle:-}" ] && kill $idle 2>/dev/null; stop_sway' EXIT

start_sway
program=$(user_readable "$program")
GREEN="0 255 0"
write_settings "[Screen Option]" "opBackColor=65280" "opBackColor2=0" "opSpeed=0" "opRmusic=0" "[Bmp Data]" \
    "[Midi Wave Data]"
chown -R "$E2E_UID" "$W_HOME"

N=3
pointer_move 200 200
spawn_as_user idle "$W_DIR/swayidle.log" swayidle -w timeout $N \
    "env QT_QPA_PLATFORM=wayland SDL_AUDIODRIVER=dummy '$program' /s"
# Input now and then keeps it from starting: a key at 1 s and at 2 s. These
# two pauses set when the input comes; what the test decides by is the time
# measured below, from the last key to the show.
for t in 1 2; do
    sleep 1
    key a
done
quiet_from=$(date +%s.%N)
[ "$(output_pixel $OUT1 640 360)" = "$WALLPAPER" ] || fail "the show started while there was input"
wait_pixel $OUT1 640 360 "$GREEN" && wait_pixel $OUT2 512 384 "$GREEN" || {
    cat "$W_DIR/swayidle.log" >&2
    fail "swayidle did not start the show"
}
shown=$(date +%s.%N)
awk -v a="$quiet_from" -v b="$shown" -v n=$N 'BEGIN { exit !(b - a >= n - 0.2) }' ||
    fail "the show came $(awk -v a="$quiet_from" -v b="$shown" 'BEGIN { print b - a }') s after the last key, before $N s"
# The show is swayidle's descendant that runs the program (on layer
# surfaces it has no window in the compositor's tree).
descendant_running() {
    local child found
    for child in $(ps -o pid= --ppid "$1"); do
        [ "$(readlink "/proc/$child/exe" 2>/dev/null)" = "$(realpath "$program")" ] && { echo "$child"; return 0; }
        found=$(descendant_running "$child") && { echo "$found"; return 0; }
    done
    return 1
}
show=$(descendant_running "$idle")
[ -n "$show" ] || fail "swayidle runs no show"
key Shift_L
for _ in $(seq 1 100); do
    [ -d "/proc/$show" ] || break
    sleep 0.05
done
[ -d "/proc/$show" ] && fail "a key did not end the show started by swayidle"
wait_pixel $OUT1 640 360 "$WALLPAPER" || fail "the show's windows stayed after it ended"
echo "swayidle: the show came $(awk -v a="$quiet_from" -v b="$shown" 'BEGIN { printf "%.1f", b - a }') s after the last key (timeout $N s), and a key ended it"
