#!/bin/bash
# The background music: the demo's pieces sound during the show (captured
# by SDL's disk audio driver) and stop when it ends; a piece that cannot be
# opened shows its message box, which Return closes, and the show goes on.
set -u
program=$1
music=$2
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

# 1. The chime first (list order), then the MIDI piece.
write_settings "[Screen Option]" "opSpeed=0" "opRmusic=1" "[Bmp Data]" "[Midi Wave Data]" \
    "$wav" "$mid"
"$program" /s 2>"$E2E_HOME/err" &
pid=$!
wait_window $pid >/dev/null || fail "no show window"
sleep 3
size1=$(stat -c %s "$SDL_DISKAUDIOFILE")
peak=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$SDL_DISKAUDIOFILE" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
awk "BEGIN {exit !($peak > 0.05)}" || fail "no sound during the show (peak $peak)"
xdotool key shift
wait_exit $pid 3 || fail "the show did not end"
size2=$(stat -c %s "$SDL_DISKAUDIOFILE")
sleep 0.5
[ "$(stat -c %s "$SDL_DISKAUDIOFILE")" = "$size2" ] || fail "sound went on after the show ended"
echo "music: ${size1} bytes of audio, peak $peak"

# SIGTERM, as a screen-saver host ends its locker: the unload sequence
# closes the device (the sound stops at once), shows the pointer, status 0.
rm -f "$SDL_DISKAUDIOFILE"
"$program" /s 2>>"$E2E_HOME/err" &
pid=$!
wait_window $pid >/dev/null || fail "no show window"
sleep 1.5
[ -s "$SDL_DISKAUDIOFILE" ] || fail "no sound before SIGTERM"
kill -TERM $pid
wait_exit $pid 3
rc=$?
[ $rc -eq 0 ] || fail "SIGTERM during the music: status $rc"
size2=$(stat -c %s "$SDL_DISKAUDIOFILE")
sleep 0.5
[ "$(stat -c %s "$SDL_DISKAUDIOFILE")" = "$size2" ] || fail "sound went on after SIGTERM"
if [ -n "${XPROBE:-}" ]; then
    "$XPROBE" cursor >/dev/null && fail "pointer still hidden after SIGTERM"
fi

# 2. A piece that cannot be opened: its message box, then the show.
write_settings "[Screen Option]" "opSpeed=0" "opRmusic=1" "[Bmp Data]" "[Midi Wave Data]" "$E2E_HOME/<b>gone</b>.mid"
"$program" /s &
pid=$!
box=$(wait_named 'ほしぞらｽｸﾘｰﾝｾｰﾊﾞｰ' $pid) || fail "no message box for a piece that cannot be opened"
import -window root "$E2E_HOME/box.png"
cp "$E2E_HOME/box.png" "${E2E_ARTIFACTS:-/tmp}/show_music_box.png" 2>/dev/null
xdotool key --window "$box" Return
wait_window $pid >/dev/null || fail "the show did not come up after the message box"
kill -0 $pid || fail "the show ended with the message box"
xdotool key shift
wait_exit $pid 3 || fail "the show did not end after the message box"
echo "music: ok"
