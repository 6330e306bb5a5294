#!/bin/bash
# "/c" opens the settings dialog filled from the settings file. ＯＫ, clicked
# where it stands, writes the file in the writer's order and ends the
# program; キャンセル and the close box end it and leave the file exactly as
# it was, or absent when there was none; the keyboard alone reaches every
# control in the tab order; ＯＫ without a file writes the initial values. Screenshots of the dialog with and without a settings
# file go to the artifacts folder.
set -u
program=$1
artifacts=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
trap 'stop_xvfb; rm -rf "${E2E_HOME:-/nonexistent}"' EXIT

SCREEN_SIZE=1024x768
start_xvfb "$SCREEN_SIZE"
private_home
settings="$XDG_CONFIG_HOME/tsukimi3/TSUKIMI3.001"

# The buttons' centres inside the window, in pixels (twips / 15).
OK_X=$(((7320 + 1815 / 2) / 15)) OK_Y=$(((120 + 495 / 2) / 15))
CANCEL_X=$OK_X CANCEL_Y=$(((720 + 495 / 2) / 15))

# open_dialog: starts "/c", waits for its window and for the keyboard to
# be there (the window system sends input in order: what follows reaches the
# dialog after its window); sets pid, win, win_x, win_y.
open_dialog() {
    "$program" /c &
    pid=$!
    win=$(wait_named 'Screen Saver の設定' "$pid") || fail "no settings dialog for /c"
    eval "$(xdotool getwindowgeometry --shell "$win")"
    win_x=$X win_y=$Y
    [ "$WIDTH" = 640 ] && [ "$HEIGHT" = 439 ] || fail "dialog is ${WIDTH}x${HEIGHT}, not 640x439"
    wait_until 5 has_focus "$win" || fail "the settings dialog does not have the keyboard"
}

click_at() { xdotool mousemove $((win_x + $1)) $((win_y + $2)) click 1; }

# close_box: what the close box sends, WM_DELETE_WINDOW (there is no window
# manager to draw one).
close_box() {
    python3 - "$win" <<'PY'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = x.XCloseDisplay.argtypes = [ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
d = x.XOpenDisplay(None)
e = Event()
e.xclient.type = 33
e.xclient.window = int(sys.argv[1])
e.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
e.xclient.format = 32
e.xclient.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(d, e.xclient.window, 0, 0, ctypes.byref(e))
x.XFlush(d)
x.XCloseDisplay(d)
PY
}

expect_exit() {
    wait_exit "$pid" 5
    rc=$?
    [ $rc -eq 0 ] || fail "$1: status $rc"
}

# Lines end in CR LF; the date line is compared apart.
without_date() { grep -av '^opDate=' "$1"; }
crlf() { printf '%s\r\n' "$@"; }

convert -size 60x40 xc:red "BMP3:$HOME/red.bmp"
convert -size 40x60 xc:blue "BMP3:$HOME/blue.bmp"
# Keys out of order and a picture under the music header: the writer puts
# every line in its place.
write_settings "[Screen Option]" "opRmusic=2" "opDate=1997/06/01" "opSpeed=30" "opBackColor=16711680" \
    "opBackColor2=1" "opRandom=1" "[Bmp Data]" "$HOME/red.bmp" "[Midi Wave Data]" "$HOME/song.mid" \
    "$HOME/blue.bmp"
cp "$settings" "$HOME/prepared"

# 1. キャンセル leaves the file byte for byte.
open_dialog
import -window "$win" "$artifacts/dialog_with_settings.png"
click_at $CANCEL_X $CANCEL_Y
expect_exit "キャンセル"
cmp -s "$settings" "$HOME/prepared" || fail "キャンセル changed the settings file"

# 2. The close box, too.
open_dialog
close_box
expect_exit "close box"
cmp -s "$settings" "$HOME/prepared" || fail "the close box changed the settings file"

# 3. ＯＫ writes what the dialog read, in the writer's order, dated today.
open_dialog
click_at $OK_X $OK_Y
expect_exit "ＯＫ"
crlf "[Screen Option]" "opBackColor=16711680" "opBackColor2=1" "opSpeed=30" "opRandom=1" "opRmusic=2" \
    "[Bmp Data]" "$HOME/red.bmp" "$HOME/blue.bmp" "[Midi Wave Data]" "$HOME/song.mid" >"$HOME/expected"
without_date "$settings" | cmp -s - "$HOME/expected" || {
    diff <(without_date "$settings" | od -c) <(od -c "$HOME/expected") >&2
    fail "ＯＫ wrote other lines"
}
[ "$(sed -n 2p "$settings")" = "opDate=$(date +%Y/%m/%d)"$'\r' ] || fail "no date of today on line 2"

# 4. The keyboard alone, in the tab order: the focus starts on ＯＫ; six Tabs
# reach the speed (End: 100), five more the gradient (Space: off), three
# more ＯＫ again (Space: save).
cp "$HOME/prepared" "$settings"
open_dialog
xdotool key --delay 40 Tab Tab Tab Tab Tab Tab End Tab Tab Tab Tab Tab space Tab Tab Tab space
expect_exit "ＯＫ from the keyboard"
crlf "[Screen Option]" "opBackColor=16711680" "opBackColor2=0" "opSpeed=100" "opRandom=1" "opRmusic=2" \
    "[Bmp Data]" "$HOME/red.bmp" "$HOME/blue.bmp" "[Midi Wave Data]" "$HOME/song.mid" >"$HOME/expected"
without_date "$settings" | cmp -s - "$HOME/expected" || fail "the keyboard's ＯＫ wrote other lines"

# 5. Without a file: キャンセル and the close box leave none.
rm -f "$settings"
open_dialog
import -window "$win" "$artifacts/dialog_without_settings.png"
click_at $CANCEL_X $CANCEL_Y
expect_exit "キャンセル without a file"
[ -e "$settings" ] && fail "キャンセル created a settings file"
open_dialog
close_box
expect_exit "close box without a file"
[ -e "$settings" ] && fail "the close box created a settings file"

# 6. ＯＫ right after opening without a file writes the initial values.
rm -rf "$XDG_CONFIG_HOME/tsukimi3"
open_dialog
click_at $OK_X $OK_Y
expect_exit "ＯＫ without a file"
crlf "[Screen Option]" "opBackColor=0" "opBackColor2=0" "opSpeed=50" "opRandom=0" "opRmusic=1" "[Bmp Data]" \
    "[Midi Wave Data]" >"$HOME/expected"
without_date "$settings" | cmp -s - "$HOME/expected" || fail "ＯＫ without a file wrote other values"

echo "dialog saves: ok (screenshots in $artifacts/dialog_with_settings.png, $artifacts/dialog_without_settings.png)"
