#!/bin/bash
# The show on GNOME Shell: a headless gnome-shell with one 1920 x 1080
# virtual monitor, run as a user's session would be.
#  1. The shell opens on its overview, as after a login. The show started
#     then covers the whole monitor (not a window's picture among the
#     overview's), the overview closes, and the first key ends the show
#     (it does not go into the overview's search).
#  2. With the overview closed, a terminal (foot) full screen and holding
#     the keyboard: the show covers the monitor, none of the terminal's
#     pixels show, and the first key ends the show; the terminal shows
#     again and holds the keyboard again.
#  3. Super, which the shell keeps from every window and answers by opening
#     its overview over them, ends the show by that opening.
# The show takes the surfaces it takes on GNOME unless the fourth argument
# names others (TSUKIMI3_WAYLAND_SHELL); it names those it took, and
# screenshots of every case go to the artifacts.
#   show_gnome_shell.sh <TSUKIMI3.SCR> <gnome_probe> <artifacts> [shell]
set -u
program=$(realpath "$1")
GNOME_PROBE=$(realpath "$2")
artifacts=$3
[ -n "${4:-}" ] && export TSUKIMI3_WAYLAND_SHELL=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/wayland_lib.sh"
. "$here/../idle/idle_lib.sh"
. "$here/gnome_lib.sh"
require_gnome_shell foot
show= term=
trap 'set +e; for p in $show $term; do kill $p 2>/dev/null; done; stop_gnome_shell' EXIT

start_gnome_shell
program=$(user_readable "$program")
GREEN=00ff00
# The terminal's background, a colour that the show never draws.
TERM_COLOUR=5a3c1e
write_settings "[Screen Option]" "opBackColor=65280" "opBackColor2=0" "opSpeed=0" "opRmusic=0" "[Bmp Data]" \
    "[Midi Wave Data]"
mkdir -p "$W_HOME/config/foot"
printf '[colors]\nbackground=%s\n' "$TERM_COLOUR" >"$W_HOME/config/foot/foot.ini"
chown -R "$E2E_UID:$E2E_GID" "$W_HOME"
export QT_LOGGING_RULES="$SHOW_END_RULES;tsukimi3.show.surfaces.info=true"
pixels=$((GNOME_W * GNOME_H))
shot="$W_RUN/look.png"

# covered: the latest screenshot is the show's background over the whole
# monitor: its corners, and all but 1 % of its pixels (the show's icons
# lie over the background).
covered() {
    gnome_shot "$shot"
    [ "$(convert "$shot" -alpha off -format '%[hex:p{0,0}] %[hex:p{1919,0}] %[hex:p{0,1079}] %[hex:p{1919,1079}]' info:)" = \
        "00FF00 00FF00 00FF00 00FF00" ] &&
        [ "$(colour_count "$shot" $GREEN)" -ge $((pixels * 99 / 100)) ]
}

# show_covers CASE: starts the show; returns once it covers the monitor.
# surfaces gets the show's name for the surfaces it took.
show_covers() {
    log="$W_DIR/show-$1.log"
    spawn_as_user show "$log" env SDL_AUDIODRIVER=dummy "$program" /s
    if ! wait_until 10 covered; then
        cp "$shot" "$artifacts/gnome_$1_show.png"
        echo "overview open: $(probe overview); windows:" >&2
        gnome_windows >&2
        cat "$log" >&2
        fail "$1: the show does not cover the monitor ($(colour_count "$shot" $GREEN) of $pixels pixels in its background)"
    fi
    cp "$shot" "$artifacts/gnome_$1_show.png"
    surfaces=$(sed -n 's/^tsukimi3\.show\.surfaces: show surfaces: //p' "$log")
}

# first_key_ends CASE [KEY CAUSE]: the first key (A unless given) ends the
# show, by CAUSE (the key itself unless given).
first_key_ends() {
    gnome_key "${2:-a}"
    show_ended_by "$show" "$log" "${3:-the key A}" || {
        echo "overview open: $(probe overview); windows:" >&2
        gnome_windows >&2
        gnome_shot "$artifacts/gnome_$1_after_key.png"
        fail "$1: the first key did not end the show"
    }
    show=
}

# 1. The overview the shell opens on.
overview_open || fail "the shell did not open on its overview"
show_covers overview
overview_open && fail "overview: the overview is still open under the show"
first_key_ends overview

# 2. A full-screen terminal that holds the keyboard.
terminal_focused() { gnome_windows | grep -q "^1 0 $GNOME_W $GNOME_H foot "; }
terminal_shows() { [ "$(colour_count "$shot" $TERM_COLOUR)" -gt $((pixels / 2)) ]; }
spawn_as_user term "$W_DIR/foot.log" foot --fullscreen sleep 3600
wait_until 10 terminal_focused || { gnome_windows >&2; cat "$W_DIR/foot.log" >&2; fail "the terminal is not full screen and focused"; }
wait_until 5 eval 'gnome_shot "$shot" && terminal_shows' || fail "the full-screen terminal does not show"
show_covers fullscreen
seen=$(colour_count "$shot" $TERM_COLOUR)
[ "$seen" = 0 ] || fail "fullscreen: $seen pixels of the terminal show during the show"
first_key_ends fullscreen
wait_until 5 eval 'gnome_shot "$shot" && terminal_shows' || fail "after the show the terminal does not show"
wait_until 5 terminal_focused || { gnome_windows >&2; fail "after the show the terminal does not hold the keyboard"; }
kill "$term"
wait "$term" 2>/dev/null
term=

# 3. Super, with nothing but the show on the screen.
show_covers super
first_key_ends super Super_L "the shell's overview opening"
overview_open || fail "super: the overview is not open after Super"
echo "show on GNOME Shell (surfaces: $surfaces): above the overview and above a full-screen terminal, ended by the first key, and by Super opening the overview"
