#!/bin/bash
# The settings dialog and the search window under a Wayland compositor (a
# headless sway), as a native Wayland client or through Xwayland (second
# argument: wayland or xcb). Both open where the compositor puts them; the
# dialog's picture "追加 ..." opens the search window, which opens a folder,
# selects two pictures and registers them with "登録"; the colour chooser
# opens from "設定 ..." and takes red from its basic colours; ＯＫ then writes
# the settings file with the two pictures first and the new colour.
#
# The program runs in a private mount namespace with its current folder on
# a RAM disk, so that the search window opens at a drive root this test owns.
set -u
program=$(realpath "$1")
WLINPUT=$(realpath "$2")
artifacts=$3
platform=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/wayland_lib.sh"
require_sway
unshare -m true 2>/dev/null || { echo "SKIP: no private mount namespace"; exit 77; }
trap '[ -n "${pid:-}" ] && kill $pid 2>/dev/null; stop_sway' EXIT

start_sway
program=$(user_readable "$program")
[ "$platform" = xcb ] && use_xwayland
write_settings "[Screen Option]" "opDate=2026/12/21" "opBackColor=0" "opBackColor2=0" "opSpeed=50" \
    "opRandom=0" "opRmusic=0" "[Bmp Data]" "/old/X.BMP" "[Midi Wave Data]"
settings="$XDG_CONFIG_HOME/tsukimi3/TSUKIMI3.001"
chown -R "$E2E_UID" "$W_HOME"
disk="$W_DIR/disk"
mkdir -p "$disk"

# In the namespace: a RAM disk at $disk holding pics/ with three pictures
# and a text file; the program starts from $disk/pics/deeper as the user.
session_command
unshare -m /bin/bash -c '
    disk=$1; uid=$2; shift 2
    mount --make-rprivate / && mount -t tmpfs -o mode=0755 e2e-disk "$disk" || exit 90
    mkdir -p "$disk/pics/deeper"
    printf "BM" >"$disk/pics/a.bmp"; printf "BM" >"$disk/pics/B.BMP"; printf "BM" >"$disk/pics/c.bmp"
    printf "x" >"$disk/pics/notes.txt"
    chown -R "$uid" "$disk"
    cd "$disk/pics/deeper" && exec "$@"' inner "$disk" "$E2E_UID" "${SESSION[@]}" \
    env QT_QPA_PLATFORM="$platform" SDL_AUDIODRIVER=dummy "$program" /c >"$W_DIR/program.log" 2>&1 &
pid=$!

# window TITLE: the window's contents' left and top in the layout.
window() {
    line=$(wait_title "$1") || { cat "$W_DIR/program.log" >&2; fail "$platform: no window '$1'"; }
    read -r _ _ _ _ x y _ _ _ <<<"$line"
    echo "$x $y"
}
# click_in X0 Y0 X Y: a click at pixel X,Y of contents whose corner is X0,Y0.
# Input reaches the program in order: what follows is handled after it.
click_in() {
    pointer_move $(($1 + $3)) $(($2 + $4))
    pointer_click
}
# focused TITLE: the keyboard goes to the window of that title: the
# compositor has focused it and, through Xwayland, the X server has given
# it the input focus as well (the compositor tells the X server so on
# another connection than the one the keys come by).
focused() {
    [ "$(sway_windows "$1" | awk '$2 == 1' | head -1)" ] || return 1
    [ "$platform" = xcb ] || return 0
    local w
    w=$(as_user xdotool getwindowfocus 2>/dev/null) &&
        [ "$(as_user xdotool getwindowname "$w" 2>/dev/null)" = "$1" ]
}

read -r dx dy <<<"$(window "Screen Saver の設定")"
shot $OUT1 "$artifacts/wayland_${platform}_dialog.png"
# Command10 "追加 ..." in Frame1 (240,1440), at 7080,360, 1815 x 345.
click_in $dx $dy $(((240 + 7080 + 1815 / 2) / 15)) $(((1440 + 360 + 345 / 2) / 15))
read -r sx sy <<<"$(window "画像登録")"
shot $OUT1 "$artifacts/wayland_${platform}_search.png"
# dirList in Picture1 (120,120) at 3480,1540: its first row is the drive's
# root; Down highlights the one subfolder, pics; Return opens it.
click_in $sx $sy $(((120 + 3480 + 300) / 15)) $(((120 + 1540 + 120) / 15))
wait_until 5 focused "画像登録" || fail "$platform: the search window does not have the keyboard"
key Down Return
# filList in Picture1 at 120,360: a click on its first row (a.bmp), then
# Shift+Down adds B.BMP.
click_in $sx $sy $(((120 + 120 + 600) / 15)) $(((120 + 360 + 120) / 15))
key shift+Down
# cmdSearch "登録" at 6480,480, 1575 x 495.
click_in $sx $sy $(((6480 + 1575 / 2) / 15)) $(((480 + 495 / 2) / 15))
for _ in $(seq 1 50); do
    [ -z "$(sway_windows "画像登録")" ] && break
    sleep 0.1
done
[ -n "$(sway_windows "画像登録")" ] && fail "$platform: 登録 left the search window open"
# Command1 "設定 ..." in Frame3 (240,240) at 1560,240, 1215 x 345: the colour
# chooser. A click on its red basic colour (second column, fourth row) makes
# red the current colour, shown in the chooser's sample; Return takes it.
click_in $dx $dy $(((240 + 1560 + 1215 / 2) / 15)) $(((240 + 240 + 345 / 2) / 15))
read -r cx cy <<<"$(window "色の設定")"
click_in $cx $cy 52 114
wait_pixel $OUT1 $((cx + 275)) $((cy + 298)) "255 0 0" ||
    fail "$platform: the colour chooser did not take red from its basic colours"
shot $OUT1 "$artifacts/wayland_${platform}_colour.png"
wait_until 5 focused "色の設定" || fail "$platform: the colour chooser does not have the keyboard"
key Return
for _ in $(seq 1 50); do
    [ -z "$(sway_windows "色の設定")" ] && break
    sleep 0.1
done
[ -n "$(sway_windows "色の設定")" ] && fail "$platform: Return did not close the colour chooser"
# Command2 "ＯＫ" at 7320,120, 1815 x 495.
click_in $dx $dy $(((7320 + 1815 / 2) / 15)) $(((120 + 495 / 2) / 15))
wait_exit $pid 5
rc=$?
pid=
[ $rc -eq 0 ] || { cat "$W_DIR/program.log" >&2; fail "$platform: ＯＫ did not end the program (status $rc)"; }

bmp=$(sed -n '/^\[Bmp Data\]\r$/,/^\[Midi Wave Data\]\r$/p' "$settings" | sed '1d;$d' | tr -d '\r')
expected=$(printf '%s\n' "$disk/pics/a.bmp" "$disk/pics/B.BMP" "/old/X.BMP")
[ "$bmp" = "$expected" ] || fail "$platform: pictures in the settings file: '$bmp', not '$expected'"
# Red as the file holds colours, 00BBGGRR.
grep -q $'^opBackColor=255\r$' "$settings" || fail "$platform: the colour chosen is not in the settings file"
echo "dialog and search window on Wayland ($platform): ok"
