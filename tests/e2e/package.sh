#!/bin/bash
# The Debian package: built by CPack, it passes lintian and AppStream
# validation, its manual page renders cleanly and documents what the program
# reads; installed into a clean root with its own package database, man finds
# the page under both program names, the icons sit in the hicolor theme, the
# installed program opens its dialog and its show from there, and removal
# leaves nothing of it behind.
set -u
build=$1
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
. "$here/lib.sh"
command -v dpkg >/dev/null || missing_tool dpkg
# The package checks need their tools; scripts/setup.sh installs them.
for tool in lintian appstreamcli man file desktop-file-validate convert compare; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done
work=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$work" "${E2E_HOME:-/nonexistent}"' EXIT

(cd "$build" && cpack -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/pkg/tsukimi3_*.deb | head -1)
[ -f "$deb" ] || fail "no package built"
dpkg-deb -f "$deb" Package Version Depends
dpkg-deb -f "$deb" Depends | grep -q "libqt6widgets6" || fail "the package does not depend on Qt"
# The extended description is folded text: every line one space in, none
# shown verbatim, no empty line.
extended=$(dpkg-deb -f "$deb" Description | tail -n +2)
[ -n "$extended" ] || fail "the package has no extended description"
if echo "$extended" | grep -qv '^ [^ ]'; then
    fail "the package description has verbatim or empty lines: $extended"
fi

# lintian: no error, no warning and no informational tag (the hardening of
# the program and its stripping show there); pedantic tags are shown.
lintian --fail-on error,warning,info --display-info --pedantic "$deb" >"$work/lintian.log" 2>&1 \
    || { cat "$work/lintian.log"; fail "lintian"; }
grep -v '^running with root privileges' "$work/lintian.log"

tree="$work/tree"
dpkg-deb -x "$deb" "$tree"
# AppStream: the metainfo file and, with it, the desktop entry it launches.
metainfo=$(ls "$tree"/usr/share/metainfo/*.metainfo.xml 2>/dev/null)
[ "$(echo "$metainfo" | wc -w)" = 1 ] || fail "not one metainfo file: $metainfo"
appstreamcli validate-tree --no-net --pedantic --explain "$tree" >"$work/appstream.log" 2>&1 \
    || { cat "$work/appstream.log"; fail "appstreamcli validate-tree"; }
app_id=$(basename "$metainfo" .metainfo.xml)
grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo file is not named after its id"
desktop="usr/share/applications/$app_id.desktop"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" \
    || fail "the metainfo does not launch $app_id.desktop"

# The manual page renders without a warning from man or groff.
page="$tree/usr/share/man/man1/tsukimi3.1.gz"
[ -f "$page" ] || fail "no manual page"
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" >"$work/man.txt" 2>"$work/man.err" \
    || fail "man -l"
[ ! -s "$work/man.err" ] || { cat "$work/man.err"; fail "the manual page renders with warnings"; }
# It covers the arguments, the settings file, the environment and the hosts.
while IFS='|' read -r what pattern; do
    grep -qE -- "$pattern" "$work/man.txt" || fail "the manual page does not give $what"
done <<'ROWS'
the show's arguments|^ +/s, /S
the dialog's arguments|^ +/c, /C, or no argument
what other arguments do|Any other argument
the second copy|another runs
the settings file|\$XDG_CONFIG_HOME/tsukimi3/TSUKIMI3\.001
its line ends|CR LF
its sections|\[Screen Option\]
the instance lock|tsukimi3\.lock
the audio driver|^ +SDL_AUDIODRIVER
the soundfont|^ +SDL_SOUNDFONTS
the display system|^ +QT_QPA_PLATFORM
xscreensaver|^ +xscreensaver\(1\)
xautolock|xautolock -time [0-9]+ -locker 'tsukimi3 /s'
xss-lock|xss-lock -- tsukimi3 /s
swayidle|swayidle -w timeout [0-9]+ 'tsukimi3 /s'
ROWS
# Every settings key the program writes, every variable it reads itself and
# every soundfont it looks for.
environment=$(awk '/^ENVIRONMENT/ { on = 1; next } /^[A-Z]/ { on = 0 } on' "$work/man.txt")
names=$(grep -rhoE '(getenv|qEnvironmentVariable[A-Za-z]*|qgetenv)\("[A-Za-z_0-9]+"' "$source_dir/src" \
    | sed -E 's/.*\("//; s/"$//' | sort -u)
[ -n "$names" ] || fail "no environment variable found in the sources"
for name in $names; do
    echo "$environment" | grep -qw -- "$name" || fail "the manual page's ENVIRONMENT does not give $name"
done
fonts=$(grep -rhoE '"/usr/share/sounds/[^"]+"' "$source_dir/src" | tr -d '"' | sort -u)
[ -n "$fonts" ] || fail "no soundfont found in the sources"
for font in $fonts; do
    echo "$environment" | grep -qF -- "$font" || fail "the manual page does not name the soundfont $font"
done
keys=$(grep -rhoE '"op[A-Za-z0-9]+=' "$source_dir/src/settings" | tr -d '"=' | sort -u)
[ -n "$keys" ] || fail "no settings key found in the sources"
for key in $keys; do
    grep -qE "^ +$key( |$)" "$work/man.txt" || fail "the manual page does not explain the key $key"
done

root="$work/root"
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info" "$root/usr/bin" "$root/usr/share"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
# The root has no libraries of its own: its dependencies are this machine's.
# Every file, even where this machine's dpkg is told to leave manual pages out.
dpkg --root="$root" --force-depends --force-script-chrootless --path-include='*' -i "$deb" >"$work/dpkg.log" 2>&1 \
    || { cat "$work/dpkg.log"; fail "dpkg -i"; }
for f in usr/bin/TSUKIMI3.SCR "$desktop" usr/share/doc/tsukimi3/xscreensaver.example \
    usr/share/doc/tsukimi3/copyright usr/share/doc/tsukimi3/changelog.gz; do
    [ -f "$root/$f" ] || fail "$f not installed"
done
[ "$(readlink "$root/usr/bin/tsukimi3")" = TSUKIMI3.SCR ] || fail "no tsukimi3 link"
desktop-file-validate "$root/$desktop" || fail "desktop entry"
grep -q '^Exec=TSUKIMI3.SCR /c$' "$root/$desktop" || fail "desktop entry Exec"

# The desktop entry's icon is in the hicolor theme at every usual size, as
# PNG pictures of that size: the window icon's pixel art drawn at that size,
# or the 64-pixel art with each pixel repeated; nothing goes to the legacy
# pixmaps folder.
icon=$(sed -n 's/^Icon=//p' "$root/$desktop")
[ -n "$icon" ] && [ "${icon#/}" = "$icon" ] || fail "the desktop entry's Icon= is not a theme name: $icon"
art="$source_dir/resources/icons"
while read -r size expected; do
    png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png"
    file -b "$png" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" \
        || fail "icon ${size}x${size}: $(file -b "$png")"
    case "$expected" in
    *%) convert "$art/tsukimi3_64.xpm" -scale "$expected" "$work/expected.png"; expected="$work/expected.png" ;;
    *) expected="$art/$expected" ;;
    esac
    differ=$(compare -metric AE "$png" "$expected" null: 2>&1)
    [ "$differ" = 0 ] || fail "icon ${size}x${size} is not its art: $differ pixels differ"
done <<'ROWS'
16 tsukimi3_16.xpm
22 tsukimi3_22.xpm
24 tsukimi3_24.xpm
32 tsukimi3.xpm
48 tsukimi3_48.xpm
64 tsukimi3_64.xpm
128 200%
256 400%
ROWS
[ ! -e "$root/usr/share/pixmaps" ] || fail "files in the legacy pixmaps folder"

# man finds the one page under both names of the program (it names the
# page that a link leads to).
export MANPATH="$root/usr/share/man"
for name in tsukimi3 TSUKIMI3.SCR; do
    [ "$(man -I -w "$name")" = "$MANPATH/man1/tsukimi3.1.gz" ] || fail "man does not find $name"
    LC_ALL=C.UTF-8 MANWIDTH=80 man -I "$name" 2>"$work/man.err" | cmp -s - "$work/man.txt" \
        || fail "man $name is not the manual page"
    [ ! -s "$work/man.err" ] || { cat "$work/man.err"; fail "man $name warns"; }
done
unset MANPATH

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
