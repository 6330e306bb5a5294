#!/bin/bash
# The Debian package: built by CPack, installed into a clean root with its
# own package database, the installed program opens its dialog and its show
# from there, and removal leaves nothing of it behind.
set -u
build=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
command -v dpkg >/dev/null || { echo "no dpkg"; exit 77; }
work=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$work" "${E2E_HOME:-/nonexistent}"' EXIT

(cd "$build" && cpack -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/pkg/tsukimi3_*.deb | head -1)
[ -f "$deb" ] || fail "no package built"
dpkg-deb -f "$deb" Package Version Depends
dpkg-deb -f "$deb" Depends | grep -q "libqt6widgets6" || fail "the package does not depend on Qt"

root="$work/root"
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info" "$root/usr/bin" "$root/usr/share"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
# The root has no libraries of its own: its dependencies are this machine's.
dpkg --root="$root" --force-depends --force-script-chrootless -i "$deb" >"$work/dpkg.log" 2>&1 \
    || { cat "$work/dpkg.log"; fail "dpkg -i"; }
for f in usr/bin/TSUKIMI3.SCR usr/share/applications/tsukimi3.desktop usr/share/pixmaps/tsukimi3.xpm \
    usr/share/doc/tsukimi3/xscreensaver.example; do
    [ -f "$root/$f" ] || fail "$f not installed"
done
[ "$(readlink "$root/usr/bin/tsukimi3")" = TSUKIMI3.SCR ] || fail "no tsukimi3 link"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/usr/share/applications/tsukimi3.desktop" || fail "desktop entry"
fi
grep -q '^Exec=TSUKIMI3.SCR /c$' "$root/usr/share/applications/tsukimi3.desktop" || fail "desktop entry Exec"

SCREEN_SIZE=800x600
start_xvfb "$SCREEN_SIZE"
private_home
write_settings "[Screen Option]" "opBackColor=255" "opSpeed=0" "[Bmp Data]" "[Midi Wave Data]"
"$root/usr/bin/tsukimi3" /c &
pid=$!
wait_named 'Screen Saver の設定' $pid >/dev/null || fail "the installed program did not open its dialog"
kill -TERM $pid
wait_exit $pid 5 || fail "the dialog did not end on SIGTERM"

"$root/usr/bin/TSUKIMI3.SCR" /s &
pid=$!
wait_window $pid >/dev/null || fail "the installed program did not open its show"
xdotool key shift
wait_exit $pid 3 || fail "the installed show did not end on Shift"

dpkg --root="$root" --force-script-chrootless -r tsukimi3 >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -r"; }
left=$(find "$root/usr" -type f -o -type l | head)
[ -z "$left" ] || fail "left after removal: $left"
echo "package: ok ($(basename "$deb"))"
