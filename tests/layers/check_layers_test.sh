#!/bin/bash
# The layer check on a small tree and table of its own: each row puts one
# include into a file of one library and says whether the check must pass or
# fail; a few more cases check the links and the files that belong nowhere.
#   check_layers_test.sh <check_layers.sh>
set -u
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src=$work/src
mkdir -p "$src/low" "$src/mid" "$src/top" "$src/show"
for file in low/Low.h mid/Mid.h top/Top.h show/Stage.h show/Lanes.cpp show/SCRSV1.h; do : > "$src/$file"; done
cat > "$work/table.md" <<'TABLE'
| library | folder | may use | system headers |
|---|---|---|---|
| `low` | `low` | — | — |
| `mid` | `mid` | `low` | Qt, POSIX |
| `top` | `top` | `mid`, `show_engine` | Qt, SDL |
| `show_engine` | `show` | `low` | — |
| `show_window` | `show` | `show_engine` | Qt, X11, D-Bus, Wayland |
TABLE
libraries=(--library low "$src/low/Low.h" --library mid "$src/mid/Mid.h" --library top "$src/top/Top.h"
    --library show_engine "$src/show/Stage.h" "$src/show/Lanes.cpp" --library show_window "$src/show/SCRSV1.h")

# name | file under src/ (made by the row) | library | include line | expected
rows=$(cat <<'ROWS'
standard library|low/Probe.cpp|low|#include <string_view>|pass
own header by folder|low/Probe.cpp|low|#include "low/Low.h"|pass
own header by a bare name|low/Probe.cpp|low|#include "Low.h"|fail
Qt without the family|low/Probe.cpp|low|#include <QString>|fail
Qt module path without the family|low/Probe.cpp|low|#include <QtCore/QString>|fail
POSIX without the family|low/Probe.cpp|low|#include <unistd.h>|fail
POSIX quoted|low/Probe.cpp|low|#include "unistd.h"|fail
C header by its C name|low/Probe.cpp|low|#include <stdio.h>|fail
a folder above it|low/Probe.cpp|low|#include "mid/Mid.h"|fail
parent path|low/Probe.cpp|low|#include "../mid/Mid.h"|fail
blanks inside the directive|low/Probe.cpp|low|  #  include   <unistd.h>|fail
include in a comment|low/Probe.cpp|low|// #include <unistd.h>|pass
a library of its row|mid/Probe.cpp|mid|#include "low/Low.h"|pass
Qt with the family|mid/Probe.cpp|mid|#include <QWidget>|pass
POSIX with the family|mid/Probe.cpp|mid|#include <sys/stat.h>|pass
D-Bus is not Qt|mid/Probe.cpp|mid|#include <QDBusConnection>|fail
X11 is not POSIX|mid/Probe.cpp|mid|#include <X11/Xlib.h>|fail
xcb is X11|mid/Probe.cpp|mid|#include <xcb/xcb.h>|fail
Wayland is not POSIX|mid/Probe.cpp|mid|#include <wayland-client.h>|fail
SDL is not POSIX|mid/Probe.cpp|mid|#include <SDL.h>|fail
fontconfig is not POSIX|mid/Probe.cpp|mid|#include <fontconfig/fontconfig.h>|fail
FluidSynth is not POSIX|mid/Probe.cpp|mid|#include <fluidsynth.h>|fail
a sibling folder|mid/Probe.cpp|mid|#include "top/Top.h"|fail
a header that no library holds|mid/Probe.cpp|mid|#include "low/Missing.h"|fail
what its row's row may use is not its own|top/Probe.cpp|top|#include "low/Low.h"|fail
SDL with the family|top/Probe.cpp|top|#include <SDL2/SDL_mixer.h>|pass
the engine of a shared folder|top/Probe.cpp|top|#include "show/Stage.h"|pass
the window of a shared folder|top/Probe.cpp|top|#include "show/SCRSV1.h"|fail
engine: its own header|show/Probe.cpp|show_engine|#include "show/Stage.h"|pass
engine: the window beside it|show/Probe.cpp|show_engine|#include "show/SCRSV1.h"|fail
engine: Qt|show/Probe.cpp|show_engine|#include <QObject>|fail
window: the engine beside it|show/SCRSV1.h|show_window|#include "show/Stage.h"|pass
window: X11|show/SCRSV1.h|show_window|#include <xcb/xcb.h>|pass
window: D-Bus|show/SCRSV1.h|show_window|#include <QtDBus/QDBusMessage>|pass
window: a generated Wayland protocol|show/SCRSV1.h|show_window|#include <wayland-kde-idle-client-protocol.h>|pass
window: POSIX|show/SCRSV1.h|show_window|#include <unistd.h>|fail
ROWS
)

failures=0
# expect NAME pass|fail ARGS...: runs the check and compares its verdict.
expect() {
    local name=$1 expected=$2
    shift 2
    output=$("$check" --table "$work/table.md" --src "$src" "${libraries[@]}" "$@" 2>&1)
    local status=$? got=pass
    [ $status -eq 0 ] || got=fail
    [ $status -le 1 ] || got="error $status"
    if [ "$got" != "$expected" ]; then
        echo "FAIL: $name: expected $expected, got $got"
        [ -z "$output" ] || echo "  $output"
        failures=$((failures + 1))
    fi
}

while IFS='|' read -r name file library line expected; do
    printf '%s\n' "$line" > "$src/$file"
    if [ "$file" = show/SCRSV1.h ]; then
        expect "$name" "$expected"
    else
        expect "$name" "$expected" --library "$library" "$src/$file"
    fi
    if [ "$file" = show/SCRSV1.h ]; then : > "$src/$file"; else rm -f "$src/$file"; fi
done <<< "$rows"

# The links that CMake declares.
expect "links: in its row" pass --links top mid show_engine
expect "links: a sibling" fail --links mid top
expect "links: the window of a shared folder" fail --links top show_window
# Files and libraries that the table does not know.
: > "$src/low/Stray.cpp"
expect "a file of no library" fail
rm "$src/low/Stray.cpp"
expect "a library with no row" "error 2" --library other "$src/low/Low.h"

rows_run=$(grep -c '|' <<< "$rows")
if [ $failures -gt 0 ]; then
    echo "$failures of the cases failed"
    exit 1
fi
echo "all $rows_run rows and the link cases behaved"
