#!/bin/bash
# The layer check on one-line files: each row puts one include into a file of
# one layer and says whether the check must pass or fail.
#   check_layers_test.sh <check_layers.sh>
set -u
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/settings" "$work/music" "$work/show" "$work/dialog"
: > "$work/settings/Text.h"
: > "$work/show/Stage.h"
: > "$work/show/SCRSV1.h"

# name | layer | include line | expected
rows=$(cat <<'ROWS'
settings: standard library|settings|#include <string_view>|pass
settings: own header by folder|settings|#include "settings/Text.h"|pass
settings: own header beside it|settings|#include "Text.h"|pass
settings: Qt class|settings|#include <QString>|fail
settings: Qt module path|settings|#include <QtCore/QString>|fail
settings: POSIX|settings|#include <unistd.h>|fail
settings: POSIX quoted|settings|#include "unistd.h"|fail
settings: the show|settings|#include "show/Stage.h"|fail
settings: music device|settings|#include "music/MusicDevice.h"|fail
music: standard library|music|#include <functional>|pass
music: Qt|music|#include <QObject>|fail
music: settings|music|#include "settings/Text.h"|fail
music: platform|music|#include "platform/MciDevice.h"|fail
engine: standard library|engine|#include <vector>|pass
engine: music device|engine|#include "music/MusicDevice.h"|pass
engine: settings|engine|#include "settings/SettingsFile.h"|pass
engine: own header|engine|#include "show/Stage.h"|pass
engine: show window header|engine|#include "show/SCRSV1.h"|fail
engine: show window header beside it|engine|#include "SCRSV1.h"|fail
engine: SDL|engine|#include <SDL.h>|fail
engine: SDL by folder|engine|#include <SDL2/SDL_mixer.h>|fail
engine: X11|engine|#include <X11/Xlib.h>|fail
engine: sys header|engine|#include <sys/stat.h>|fail
engine: dirent|engine|#include <dirent.h>|fail
engine: fcntl|engine|#include <fcntl.h>|fail
engine: pthread|engine|#include <pthread.h>|fail
engine: C header by its C name|engine|#include <stdio.h>|fail
engine: platform|engine|#include "platform/FileStore.h"|fail
engine: platform by a parent path|engine|#include "../platform/FileStore.h"|fail
engine: another folder|engine|#include "dialog/SCRSV2.h"|fail
engine: blanks inside the directive|engine|  #  include   <unistd.h>|fail
engine: include in a comment|engine|// #include <unistd.h>|pass
window: Qt|window|#include <QWidget>|pass
window: platform|window|#include "platform/MciDevice.h"|pass
window: POSIX|window|#include <unistd.h>|pass
window: SDL|window|#include <SDL.h>|fail
window: SDL quoted|window|#include "SDL_mixer.h"|fail
window: FluidSynth|window|#include <fluidsynth.h>|fail
window: X11|window|#include <X11/Xlib.h>|fail
window: xcb|window|#include <xcb/xcb.h>|fail
window: D-Bus|window|#include <QDBusConnection>|fail
ROWS
)

failures=0
while IFS='|' read -r name layer line expected; do
    case $layer in
        settings) file=$work/settings/Probe.cpp; args=(--settings "$work/settings") ;;
        music) file=$work/music/Probe.h; args=(--music "$work/music") ;;
        engine) file=$work/show/Probe.cpp; args=(--engine "$file" "$work/show/Stage.h") ;;
        window) file=$work/dialog/Probe.cpp; args=(--window "$work/dialog") ;;
    esac
    printf '%s\n' "$line" > "$file"
    output=$("$check" "${args[@]}" 2>&1)
    status=$?
    rm -f "$file"
    case $expected/$status in
        pass/0 | fail/1) ;;
        *) echo "FAIL: $name: expected the check to $expected, it exited $status: $output"
           failures=$((failures + 1)) ;;
    esac
done <<< "$rows"
[ "$failures" = 0 ] && echo "every row as expected"
[ "$failures" = 0 ]
