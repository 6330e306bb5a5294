#!/bin/bash
# The background music: the demo's pieces sound during the show (captured
# by SDL's disk audio driver) and stop when it ends; a piece that cannot be
# opened shows its message box, which Return closes, and the show goes on.
set -u
program=$1
music=$2
XPROBE=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
trap 'stop_xvfb; rm -rf "${E2E_HOME:-/nonexistent}"' EXIT
wav=$(find "$music" -maxdepth 1 -iname '*.wav' | head -1)
mid=$(find "$music" -maxdepth 1 -iname '*.mid' | head -1)
[ -n "$wav" ] && [ -n "$mid" ] || fail "no demo music in $music"

SCREEN_SIZE=800x600
start_xvfb "$SCREEN_SIZE"
private_home
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_HOME/out.raw"
export QT_LOGGING_RULES=$SHOW_END_RULES
log="$E2E_HOME/show.log"

# peak: the largest amplitude captured so far, 0 to 1.
peak() {
    sox -t raw -r 44100 -e signed -b 16 -c 2 "$SDL_DISKAUDIOFILE" -n stat 2>&1 |
        awk '/Maximum amplitude/ {print $3}'
}
sounded() { awk "BEGIN {exit !($(peak) > 0.05)}"; }
# still_written FILE: a process has FILE open (only one could write to it).
still_written() {
    local fd
    for fd in /proc/[0-9]*/fd/*; do
        [ "$(readlink "$fd" 2>/dev/null)" = "$1" ] && return 0
    done
    return 1
}

# 1. The chime first (list order), then the MIDI piece.
write_settings "[Screen Option]" "opSpeed=0" "opRmusic=1" "[Bmp Data]" "[Midi Wave Data]" \
    "$wav" "$mid"
"$program" /s 2>"$log" &
pid=$!
wait_window $pid >/dev/null || fail "no show window"
wait_until 10 sounded || fail "no sound during the show (peak $(peak))"
size1=$(stat -c %s "$SDL_DISKAUDIOFILE")
peak=$(peak)
xdotool key shift
show_ended_by $pid "$log" "the key Shift" || fail "the show did not end"
# The show's process is gone: nothing can write the sound any more unless
# it left a process behind that does.
still_written "$SDL_DISKAUDIOFILE" && fail "sound went on after the show ended"
echo "music: ${size1} bytes of audio, peak $peak"

# SIGTERM, as a screen-saver host ends its locker: the unload sequence
# closes the device (the sound stops at once), shows the pointer, status 0.
rm -f "$SDL_DISKAUDIOFILE"
"$program" /s 2>"$log" &
pid=$!
wait_window $pid >/dev/null || fail "no show window"
wait_until 10 test -s "$SDL_DISKAUDIOFILE" || fail "no sound before SIGTERM"
kill -TERM $pid
wait_exit $pid 3
rc=$?
[ $rc -eq 0 ] || fail "SIGTERM during the music: status $rc"
still_written "$SDL_DISKAUDIOFILE" && fail "sound went on after SIGTERM"
wait_until 5 cursor_shown || fail "pointer still hidden after SIGTERM"

# 2. A piece that cannot be opened: its message box, then the show.
write_settings "[Screen Option]" "opSpeed=0" "opRmusic=1" "[Bmp Data]" "[Midi Wave Data]" "$E2E_HOME/<b>gone</b>.mid"
"$program" /s 2>"$log" &
pid=$!
box_title='ほしぞらｽｸﾘｰﾝｾｰﾊﾞｰ'
box=$(wait_named "$box_title" $pid) || fail "no message box for a piece that cannot be opened"
import -window root "$E2E_HOME/box.png"
cp "$E2E_HOME/box.png" "${E2E_ARTIFACTS:-/tmp}/show_music_box.png" 2>/dev/null
xdotool key --window "$box" Return
win=$(wait_window $pid) || fail "the show did not come up after the message box"
box_gone() { ! xdotool search --all --onlyvisible --pid $pid --name "$box_title" >/dev/null 2>&1; }
wait_until 5 box_gone || fail "Return did not close the message box"
# Once the box has gone the show takes the keyboard back; the answer to the
# ping comes after that. Shift, not Return, must be what ends it.
synced "$win" || fail "the show ended with the message box"
xdotool key shift
show_ended_by $pid "$log" "the key Shift" || fail "the show did not end after the message box"
echo "music: ok"
