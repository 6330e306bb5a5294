#!/bin/bash
# The settings dialog's picture "追加 ..." opens the search window; the user
# opens a folder, selects two files, presses "登録" and then ＯＫ: the
# settings file lists the two files first, before the picture that was there.
#
# The program runs in a private mount namespace with its current folder on a
# RAM disk, so that the search window opens at a drive root this test owns.
set -u
program=$(realpath "$1")
XPROBE=$2
artifacts=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
trap 'stop_xvfb; rm -rf "${E2E_HOME:-/nonexistent}"' EXIT

if ! unshare -m true 2>/dev/null; then
    echo "SKIP: no private mount namespace (needs root)"
    exit 77
fi

SCREEN_SIZE=1024x768
start_xvfb "$SCREEN_SIZE"
private_home
write_settings "[Screen Option]" "opDate=2026/12/21" "opBackColor=0" "opBackColor2=0" "opSpeed=50" \
    "opRandom=0" "opRmusic=0" "[Bmp Data]" "/old/X.BMP" "[Midi Wave Data]"
settings="$XDG_CONFIG_HOME/tsukimi3/TSUKIMI3.001"
disk="$E2E_HOME/disk"
mkdir -p "$disk"

# In the namespace: a RAM disk at $disk holding pics/ with three pictures and
# a text file; the program starts from $disk/pics/deeper.
unshare -m /bin/bash -c '
    mount --make-rprivate / && mount -t tmpfs e2e-disk "$1" || exit 90
    mkdir -p "$1/pics/deeper"
    printf "BM" >"$1/pics/a.bmp"; printf "BM" >"$1/pics/B.BMP"; printf "BM" >"$1/pics/c.bmp"
    printf "x" >"$1/pics/notes.txt"
    cd "$1/pics/deeper" && exec "$2" /c' inner "$disk" "$program" 2>"$artifacts/search_register.log" &
pid=$!

# find_window TITLE: the visible window of exactly that title; prints its id.
find_window() { wait_named "^$1\$"; }
# click_at WINDOW X Y: a click at pixel X,Y of the window's client area.
# Input reaches the program in order: what follows a click is handled after
# it, with no wait.
click_at() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + $2)) $((Y + $3)) click 1
}
# Pixels of a box in twips, 15 twips a pixel: centre of L,T,W,H inside a
# container at pixel CX,CY.
centre() { echo $(($3 + ($1 + $2 / 2) / 15)); }

dialog=$(find_window "Screen Saver の設定") || fail "no settings dialog"
# Command10 "追加 ...": in Frame1 (240,1440), at 7080,360, 1815 x 345.
click_at "$dialog" $(((240 + 7080 + 1815 / 2) / 15)) $(((1440 + 360 + 345 / 2) / 15))
seek=$(find_window "画像登録") || fail "the picture 追加 did not open the search window"
# The screenshots are for the eye, taken once the window has read what came
# before; nothing is decided by them.
synced "$seek" || fail "the search window does not answer"
import -window root "$artifacts/search_opened.png"
# Without a window manager there is no frame: 551 x 420 at left
# (1024 - 551) / 2 = 236.5 and top 551 / 6 = 91.8, rounded.
eval "$(xdotool getwindowgeometry --shell "$seek")"
[ "$X,$Y,$WIDTH,$HEIGHT" = "237,92,551,420" ] || fail "search window at $X,$Y size ${WIDTH}x$HEIGHT"
# dirList in Picture1 (120,120) at 3480,1540: its first row is the drive's
# root; Down highlights the one subfolder, pics; Enter opens it. Without a
# window manager the click is what gives the search window the keyboard.
click_at "$seek" $(((120 + 3480 + 300) / 15)) $(((120 + 1540 + 120) / 15))
wait_until 5 has_focus "$seek" || fail "a click in the search window did not give it the keyboard"
xdotool key Down Return
# filList in Picture1 at 120,360: a click on its first row (a.bmp), then
# Shift+Down adds B.BMP.
click_at "$seek" $(((120 + 120 + 600) / 15)) $(((120 + 360 + 120) / 15))
xdotool key shift+Down
synced "$seek" || fail "the search window does not answer"
import -window root "$artifacts/search_selected.png"
# cmdSearch "登録" at 6480,480, 1575 x 495.
click_at "$seek" $(((6480 + 1575 / 2) / 15)) $(((480 + 495 / 2) / 15))
seek_gone() { ! xdotool search --onlyvisible --name "^画像登録\$" >/dev/null 2>&1; }
wait_until 5 seek_gone || fail "登録 left the search window open"
# Command2 "ＯＫ" at 7320,120, 1815 x 495.
click_at "$dialog" $(((7320 + 1815 / 2) / 15)) $(((120 + 495 / 2) / 15))
wait_exit $pid 5
rc=$?
[ $rc -eq 0 ] || fail "ＯＫ did not end the program (status $rc)"

bmp=$(sed -n '/^\[Bmp Data\]\r$/,/^\[Midi Wave Data\]\r$/p' "$settings" | sed '1d;$d' | tr -d '\r')
expected=$(printf '%s\n' "$disk/pics/a.bmp" "$disk/pics/B.BMP" "/old/X.BMP")
if [ "$bmp" != "$expected" ]; then
    cp "$settings" "$artifacts/search_settings.txt"
    fail "pictures in the settings file: '$bmp', not '$expected'"
fi
echo "PASS"
