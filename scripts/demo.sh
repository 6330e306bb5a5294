#!/bin/sh
# Sets up, builds and runs the show with the demo content made by this
# project. The demo's settings live in a private folder (build/demo/home),
# so the user's own settings are never touched.
#
# With a display, the show runs on it until you touch the mouse or the
# keyboard. Without one (a server, a container, CI) it runs for a few
# seconds on a virtual X server of its own and saves screenshots.
#   scripts/demo.sh        the show ("/s")
#   scripts/demo.sh /c     the settings dialog on the demo settings
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"

demo="$build/demo"
export HOME="$demo/home" XDG_CONFIG_HOME="$demo/home/config" XDG_RUNTIME_DIR="$demo/home/run"
mkdir -p "$XDG_CONFIG_HOME/tsukimi3" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
settings="$XDG_CONFIG_HOME/tsukimi3/TSUKIMI3.001"
{
    printf '[Screen Option]\r\n'
    printf 'opDate=%s\r\n' "$(date +%Y/%m/%d)"
    printf 'opBackColor=%s\r\n' 6299648          # a night blue: 00BBGGRR = 00602000
    printf 'opBackColor2=1\r\nopSpeed=50\r\nopRandom=0\r\nopRmusic=1\r\n'
    printf '[Bmp Data]\r\n'
    for f in "$demo"/pictures/*; do [ -f "$f" ] && printf '%s\r\n' "$f"; done
    printf '[Midi Wave Data]\r\n'
    for f in "$demo"/music/*; do [ -f "$f" ] && printf '%s\r\n' "$f"; done
} >"$settings"
echo "demo settings: $settings"

arg=${1:-/s}
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$build/TSUKIMI3.SCR" "$arg"
fi

# No display: a virtual one, a few seconds of the show, screenshots.
shots="$demo/screenshots"
mkdir -p "$shots"
rm -f "$shots"/*.png
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp -noreset 3>"$fifo" 2>/dev/null &
xvfb=$!
read -r num <"$fifo"
rm -f "$fifo"
export DISPLAY=":$num"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
"$build/TSUKIMI3.SCR" "$arg" &
app=$!
for t in 1 3 5; do
    sleep 2
    import -window root "$shots/demo-${t}.png" 2>/dev/null || xwd -root -silent | convert xwd:- "$shots/demo-${t}.png"
done
xdotool key shift
sleep 1
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
kill "$xvfb" 2>/dev/null || true
echo "no display here: the show ran on a virtual X server; screenshots:"
ls -1 "$shots"/*.png
