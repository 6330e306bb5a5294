#!/bin/bash
# The show's music on a real sound server that goes away: a PulseAudio
# server with a null sink, run by 'nobody' on a runtime folder of its own,
# and the show on SDL's pulseaudio driver. The server is killed during a
# WAVE piece and, in a second show, during a MIDI piece, and started again
# on the same socket. The show keeps running (its window keeps changing and
# answers pings at once), shows no message box, and the next piece plays on
# the new server. Then the server is killed for good: the next piece cannot
# open, which gives exactly one message box, and the show goes on.
#   sound_server.sh PROGRAM MUSIC_DIR GUI_LATENCY XPROBE
set -u
program=$1
music=$2
gui_latency=$3
XPROBE=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/lib.sh"

for tool in pulseaudio pactl parec setpriv Xvfb xdotool import compare sox; do
    command -v "$tool" >/dev/null || missing_tool "$tool"
done
needs_root "run the sound server as nobody"
mid="$music/KOJO.MID"
[ -f "$mid" ] || fail "no demo music in $music"

PA_PID=
stop_server() {
    [ -n "$PA_PID" ] && kill -KILL "$PA_PID" 2>/dev/null && wait "$PA_PID" 2>/dev/null
    PA_PID=
}
SHOW_PID=
LAT_PID=
cleanup() {
    [ -n "$LAT_PID" ] && kill "$LAT_PID" 2>/dev/null
    [ -n "$SHOW_PID" ] && kill -KILL "$SHOW_PID" 2>/dev/null
    stop_server
    stop_xvfb
    rm -rf "${E2E_HOME:-/nonexistent}" "${pa_run:-/nonexistent}"
}
trap cleanup EXIT

SCREEN_SIZE=800x600
start_xvfb "$SCREEN_SIZE"
private_home
# The server's runtime folder and home: nobody's own, closed to others
# (the test's home is closed to nobody).
pa_run=$(mktemp -d)
chown 65534:65534 "$pa_run"
printf 'autospawn = no\n' >"$E2E_HOME/client.conf"
export PULSE_SERVER="unix:$pa_run/native" PULSE_CLIENTCONFIG="$E2E_HOME/client.conf"
export SDL_AUDIODRIVER=pulseaudio QT_LOGGING_RULES=$SHOW_END_RULES
server_log="$E2E_HOME/pulse.log"

server_up() { pactl info >/dev/null 2>&1; }
# start_server: a new server on the same socket, ready for clients.
start_server() {
    setpriv --reuid=65534 --regid=65534 --clear-groups env -i PATH="$PATH" HOME="$pa_run" \
        XDG_RUNTIME_DIR="$pa_run" PULSE_RUNTIME_PATH="$pa_run" \
        pulseaudio --exit-idle-time=-1 --daemonize=no -n --use-pid-file=no --log-target=stderr \
        --load=module-null-sink --load="module-native-protocol-unix auth-anonymous=1" \
        </dev/null >>"$server_log" 2>&1 &
    PA_PID=$!
    wait_until 10 server_up || { tail -5 "$server_log" >&2; fail "the sound server did not start"; }
}

# streaming: the show's process has a stream on the server.
streaming() { pactl list sink-inputs 2>/dev/null | grep -q "application.process.id = \"$SHOW_PID\""; }
# sounding: the null sink's monitor carries more than silence (half a second).
sounding() {
    parec --device=null.monitor --format=s16le --rate=44100 --channels=2 --raw 2>/dev/null |
        head -c 88200 >"$E2E_HOME/monitor.raw"
    local peak
    peak=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$E2E_HOME/monitor.raw" -n stat 2>&1 |
        awk '/Maximum amplitude/ {print $3}')
    awk "BEGIN {exit !(${peak:-0} > 0.01)}"
}
box_title='ほしぞらｽｸﾘｰﾝｾｰﾊﾞｰ'
boxes() { xdotool search --all --onlyvisible --pid "$SHOW_PID" --name "$box_title" 2>/dev/null | wc -l; }
one_box() { [ "$(boxes)" -eq 1 ]; }
# changing: the screen changes from what it shows now within 5 s (at full
# speed the pictures move on every tick of 50 ms; a show that stands still
# never changes it).
# (compare's status is 1 for two images that differ, 2 when it could not
# compare them.)
differs_from_first() {
    import -window root "$E2E_HOME/b.png" || return 1
    compare -metric AE "$E2E_HOME/a.png" "$E2E_HOME/b.png" null: 2>/dev/null
    [ $? -eq 1 ]
}
changing() {
    import -window root "$E2E_HOME/a.png" || fail "no picture of the screen"
    wait_until 5 differs_from_first
}

# show KIND PIECE: starts the show with PIECE as its one piece of music and
# the demo's pictures at full speed, and waits for its stream.
show() {
    write_settings "[Screen Option]" "opSpeed=100" "opRmusic=1" "[Bmp Data]" \
        $(find "$music/../pictures" -maxdepth 1 -type f 2>/dev/null | head -3) "[Midi Wave Data]" "$2"
    "$program" /s 2>"$E2E_HOME/show-$1.log" &
    SHOW_PID=$!
    WINDOW=$(wait_window $SHOW_PID) || fail "$1: no show window"
    wait_until 10 streaming || fail "$1: the show has no stream on the server"
    wait_until 10 sounding || fail "$1: nothing sounds on the null sink"
    "$gui_latency" "$WINDOW" 600 >"$E2E_HOME/latency-$1" &
    LAT_PID=$!
}

# slowest KIND: stops the pings; fails when the show kept one waiting for
# more than the bound. The GUI thread may block for at most 50 ms; the
# round trip adds the X server's and the scheduler's share on a busy machine.
slowest() {
    kill "$LAT_PID"
    wait "$LAT_PID" || fail "$1: the show stopped answering pings"
    LAT_PID=
    read -r _ pings _ ms _ at <"$E2E_HOME/latency-$1"
    echo "$1: $pings pings, the slowest answered in $ms ms (at $at s)"
    awk "BEGIN {exit !($ms < ${LATENCY_BOUND_MS:-75})}" || fail "$1: the show kept a ping waiting $ms ms"
}

end_show() {
    xdotool key shift
    show_ended_by "$SHOW_PID" "$E2E_HOME/show-$1.log" "the key Shift" || fail "$1: the show did not end"
    SHOW_PID=
}

# lose_and_return KIND: kills the server during the piece and starts it
# again; the next piece plays on the new server, and no box appears.
lose_and_return() {
    stop_server
    changing || fail "$1: the show stood still without its sound server"
    start_server
    wait_until 45 streaming || fail "$1: the next piece did not play on the new server"
    wait_until 10 sounding || fail "$1: the next piece is silent on the new server"
    changing || fail "$1: the show stood still after the server came back"
    [ "$(boxes)" -eq 0 ] || fail "$1: a message box for a server that came back"
    grep -q "audio output lost" "$E2E_HOME/show-$1.log" || fail "$1: the show did not tell of the lost output"
}

start_server

# A WAVE piece of 6 s: long enough for the server to come back before it ends.
wav="$E2E_HOME/tone.wav"
sox -n -r 44100 -c 2 -b 16 "$wav" synth 6 sine 440 vol 0.5
show wave "$wav"
lose_and_return wave
slowest wave
end_show wave

# The demo's MIDI piece; then the server goes for good: the piece that
# follows cannot open, which gives one message box, and the show goes on.
show midi "$mid"
lose_and_return midi
slowest midi
"$gui_latency" "$WINDOW" 600 >"$E2E_HOME/latency-gone" &
LAT_PID=$!
stop_server
wait_until 45 one_box || fail "midi: no message box for a piece without a server"
changing || fail "midi: the show stood still under the message box"
[ "$(boxes)" -eq 1 ] || fail "midi: more than one message box"
slowest gone
box=$(xdotool search --all --onlyvisible --pid "$SHOW_PID" --name "$box_title" | head -1)
xdotool key --window "$box" Return
box_gone() { [ "$(boxes)" -eq 0 ]; }
wait_until 5 box_gone || fail "midi: Return did not close the message box"
# Once the box has gone the show takes the keyboard back; the answer to the
# ping comes after that.
synced "$WINDOW" || fail "midi: the show ended with the message box"
end_show midi
echo "sound server: ok"
