#!/bin/bash
# The program and its modules as built: the program needs no library of
# Qt's, SDL's or FluidSynth's (they come with the modules); each module
# exports its entry and nothing else; and a copy of the program with its
# modules in a lib folder beside it runs them, but refuses a windows module
# whose build id is another build's: status 1 with the reason on standard
# error, for the settings and for the show (whose backdrop goes first).
#   module_boundary.sh PROGRAM WINDOWS_MODULE AUDIO_MODULE BUILD_ID_SOURCE
set -u
program=$1 windows=$2 audio=$3 id_source=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/lib.sh"

for tool in readelf nm Xvfb; do
    command -v "$tool" >/dev/null || fail "$tool missing"
done
pid=''
cleanup() {
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
    stop_xvfb
    rm -rf "${E2E_HOME:-/nonexistent}"
}
trap cleanup EXIT

# 1. The program's own libraries.
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || fail "readelf lists no library that the program needs"
if echo "$needed" | grep -E '^lib(Qt|SDL2|fluidsynth)'; then
    fail "the program needs the libraries above, which belong to its modules"
fi

# 2. What each module exports.
for entry in "$windows tsukimi3_windows_entry" "$audio tsukimi3_audio_entry"; do
    read -r module name <<<"$entry"
    exported=$(nm -D --defined-only "$module" | awk '{print $NF}')
    [ "$exported" = "$name" ] || fail "$(basename "$module") exports $(echo $exported) instead of $name alone"
done

# 3. A copy with its modules, and the same with a windows module of another
# build: this build's id changed in a copy of it.
private_home
unset WAYLAND_DISPLAY XSCREENSAVER_WINDOW
export XDG_SESSION_TYPE=x11 QT_QPA_PLATFORM=offscreen
id=$(sed -n 's/.*kBuildId\[\] = "\([0-9a-f]*\)".*/\1/p' "$id_source")
[ -n "$id" ] || fail "no build id in $id_source"
other=$(echo "$id" | tr '0-9a-f' '1-9a-f0')
copy="$E2E_HOME/copy" refused="$E2E_HOME/refused"
mkdir -p "$copy/lib" "$refused/lib"
cp "$program" "$copy/TSUKIMI3.SCR"
cp "$windows" "$audio" "$copy/lib/"
cp "$program" "$refused/TSUKIMI3.SCR"
cp "$audio" "$refused/lib/"
perl -0777 -pe "s/$id/$other/g" <"$windows" >"$refused/lib/$(basename "$windows")"
cmp -s "$windows" "$refused/lib/$(basename "$windows")" && fail "the windows module does not carry the build id $id"

# The copy opens the settings dialog from its own lib folder (its windows
# module is mapped), and ends on SIGTERM.
"$copy/TSUKIMI3.SCR" /c 2>"$E2E_HOME/copy.log" &
pid=$!
mapped() { grep -q "$copy/lib/$(basename "$windows")" "/proc/$pid/maps" 2>/dev/null; }
wait_until 10 mapped || { cat "$E2E_HOME/copy.log" >&2; fail "the copy did not load its own windows module"; }
kill -TERM $pid
wait_exit $pid 10
rc=$?
pid=''
[ $rc -eq 0 ] || fail "the copy ended with status $rc on SIGTERM"

# refused ARGUMENT: the copy with the other build's module ends at once with
# status 1 and says why.
refused() {
    timeout 10 "$refused/TSUKIMI3.SCR" "$1" 2>"$E2E_HOME/refused.log"
    local rc=$?
    [ $rc -eq 1 ] || { cat "$E2E_HOME/refused.log" >&2; fail "$1: the refused module gave status $rc"; }
    grep -qF "TSUKIMI3: $refused/lib/$(basename "$windows") is from another build of the program (build $other, the program's $id)" \
        "$E2E_HOME/refused.log" || { cat "$E2E_HOME/refused.log" >&2; fail "$1: no reason for the refusal"; }
}
refused /c
# The show puts its backdrop up before it loads the module.
SCREEN_SIZE=640x480
start_xvfb "$SCREEN_SIZE"
unset QT_QPA_PLATFORM
refused /s
echo "module boundary: ok"
