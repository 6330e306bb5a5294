#!/bin/bash
# How late the show's ticks come while 6000 x 4000 pictures load. The show
# window (show_window_bench, with its tick hook on the monotonic clock) at
# 1920 x 1080 under Xvfb, in list order at speed 100, with two 100 x 100
# pictures, two 6000 x 4000 ones (distinct names) and another small one:
# about 9 s in, the second lane's first new pass takes the first large
# picture, and about 15 s in the first lane's takes the second. ROUNDS (5)
# rounds of SECONDS (20) s each; with an earlier build given, the two builds
# run in alternate rounds, so that both meet the same load of the machine.
# With ORDER=random the show takes its pictures in random order, where no
# picture is decoded ahead of its pass, from four names of the large one
# alone: every lane's first pass takes one, decoded ahead while the window
# comes up, and each pass after it (about 27 s later) takes another, so
# give it SECONDS_TO_RUN=60.
# The large picture is made in each format of CASES (all of them unless
# told), one case after the other:
#   bmp       an uncompressed 24-bit bitmap (72 MB)
#   rle8      a run-length bitmap of 256 dithered colours
#   icon      an icon of one 24-bit bitmap image with its mask
#   png-icon  an icon of one PNG image
#   wmf       a placeable metafile of 6000 x 4000 pixels at 96 units an inch,
#             of 2^20 small rectangles (15 MB of records)
# Before a case's rounds, pass_load_bench of each build that has one tells
# what a new pass's load of the large picture costs the show's thread.
# The lateness of a tick is its interval beyond its timer's own (50 ms for
# Timer1, 30 ms for Timer2), and its net lateness that less the time the
# show's thread waited for a processor meanwhile (what a busy machine adds;
# see bench/ticks.sh). Printed for every round, then for every case over all
# its rounds: over every tick, and over the ticks within 2 s after a lane
# took a large picture. Goal: no tick more than 10 ms late.
#   [CASES="bmp rle8"] [ORDER=random] bench/tick_lateness.sh [build dir] [earlier build dir]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
earlier=${2:+$(cd "$2" && pwd)}
seconds=${SECONDS_TO_RUN:-20}
rounds=${ROUNDS:-5}
cases=${CASES:-bmp rle8 icon png-icon wmf}
order=${ORDER:-list}
. "$root/tests/e2e/lib.sh"
. "$root/bench/ticks.sh"
trap 'stop_xvfb; rm -rf "${E2E_HOME:-/nonexistent}"' EXIT
for dir in "$build" ${earlier:+"$earlier"}; do
    [ -x "$dir/bench/show_window_bench" ] || { echo "build first: $dir/bench/show_window_bench" >&2; exit 2; }
done

SCREEN_SIZE=1920x1080
start_xvfb "$SCREEN_SIZE"
private_home
convert -size 100x100 gradient:navy-gold -type TrueColor "BMP3:$HOME/a.bmp"
convert -size 100x100 plasma:fractal -seed 3 -type TrueColor "BMP3:$HOME/b.bmp"
convert -size 100x100 plasma:fractal -seed 4 -type TrueColor "BMP3:$HOME/c.bmp"

# Little-endian words, as bytes on standard output.
le16() { printf '%b' "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"; }
le32() { le16 $(($1 & 65535)) && le16 $(($1 >> 16)); }

# icon_of IMAGE BITS: an icon file of one image (IMAGE's bytes) at BITS per pixel.
icon_of() {
    le16 0 && le16 1 && le16 1
    printf '\0\0\0\0' && le16 1 && le16 "$2" && le32 "$(stat -c %s "$1")" && le32 22
    cat "$1"
}

# bitmap_icon_image BMP: the icon image of the 24-bit BMP file: its DIB with
# the height doubled, then an AND mask that hides nothing.
bitmap_icon_image() {
    local width height
    width=$(od -An -tu4 -j18 -N4 "$1" | tr -d ' ')
    height=$(od -An -tu4 -j22 -N4 "$1" | tr -d ' ')
    tail -c +15 "$1" | head -c 8
    le32 $((2 * height))
    tail -c +27 "$1"
    head -c $(((width + 31) / 32 * 4 * height)) /dev/zero
}

# metafile: the placeable metafile of 2^20 rectangles.
metafile() {
    local block=$E2E_HOME/rects count=20 i words
    : >"$block"
    for i in $(seq 0 63); do
        # Rectangle: size 7 words, function 0x041B, bottom, right, top, left.
        le32 7 >>"$block" && le16 0x041B >>"$block"
        le16 $((i * 61 % 3970 + 30)) >>"$block" && le16 $((i * 97 % 5960 + 40)) >>"$block"
        le16 $((i * 61 % 3970)) >>"$block" && le16 $((i * 97 % 5960)) >>"$block"
    done
    for i in $(seq 7 $count); do
        cat "$block" "$block" >"$block.2" && mv "$block.2" "$block"
    done
    # Header, a solid brush (CreateBrushIndirect, SelectObject), the
    # rectangles and the end record.
    words=$((9 + 7 + 4 + $(stat -c %s "$block") / 2 + 3))
    le32 0x9AC6CDD7 && le16 0 && le16 0 && le16 0 && le16 6000 && le16 4000 && le16 96 && le32 0
    le16 $((0xCDD7 ^ 0x9AC6 ^ 6000 ^ 4000 ^ 96))
    le16 1 && le16 9 && le16 0x0300 && le32 "$words" && le16 1 && le32 7 && le16 0
    le32 7 && le16 0x02FC && le16 0 && le32 0x00308040 && le16 0
    le32 4 && le16 0x012D && le16 0
    cat "$block"
    le32 3 && le16 0
    rm -f "$block"
}

# large_picture CASE: makes $HOME/large1.* to $HOME/large4.* (the same
# file under four names) for CASE and prints their extension.
large_picture() {
    local big=$E2E_HOME/big
    rm -f "$HOME"/large[1-4].*
    case $1 in
    bmp) convert -size 6000x4000 gradient:orange-purple -type TrueColor "BMP3:$HOME/large1.bmp" ;;
    rle8) convert -size 6000x4000 gradient:orange-purple -colors 256 -compress RLE "BMP3:$HOME/large1.bmp" ;;
    icon)
        convert -size 6000x4000 gradient:orange-purple -type TrueColor "BMP3:$big.bmp"
        bitmap_icon_image "$big.bmp" >"$big.dib"
        icon_of "$big.dib" 24 >"$HOME/large1.ico"
        ;;
    png-icon)
        convert -size 6000x4000 gradient:orange-purple "PNG24:$big.png"
        icon_of "$big.png" 32 >"$HOME/large1.ico"
        ;;
    wmf) metafile >"$HOME/large1.wmf" ;;
    *) echo "no such case: $1" >&2 && exit 2 ;;
    esac
    rm -f "$big".*
    local ext=${1/rle8/bmp}
    ext=${ext/png-icon/ico}
    ext=${ext/icon/ico}
    for i in 2 3 4; do
        ln "$HOME/large1.$ext" "$HOME/large$i.$ext"
    done
    echo "$ext"
}

export SDL_AUDIODRIVER=dummy

# show BENCH LOG: shows for $seconds s and writes the tick log to LOG.
show() {
    local bench=$1 log=$2
    "$bench" ticks 2>"$log" &
    local pid=$!
    wait_window $pid >/dev/null || { echo "no window for $bench" >&2; exit 1; }
    timeout "$seconds" tail --pid="$pid" -f /dev/null || true
    # A key ends the show, which writes out the buffered tick log.
    xdotool key shift
    wait $pid || true
}

labels=("this build")
dirs=("$build")
[ -z "$earlier" ] || { labels+=("earlier build"); dirs+=("$earlier"); }
for case in $cases; do
    ext=$(large_picture "$case")
    if [ "$order" = random ]; then
        write_settings "[Screen Option]" "opBackColor=6299648" "opBackColor2=1" "opSpeed=100" "opRandom=1" \
            "opRmusic=0" "[Bmp Data]" "$HOME/large1.$ext" "$HOME/large2.$ext" "$HOME/large3.$ext" \
            "$HOME/large4.$ext" "[Midi Wave Data]"
    else
        write_settings "[Screen Option]" "opBackColor=6299648" "opBackColor2=1" "opSpeed=100" "opRandom=0" \
            "opRmusic=0" "[Bmp Data]" "$HOME/a.bmp" "$HOME/b.bmp" "$HOME/large1.$ext" "$HOME/large2.$ext" \
            "$HOME/c.bmp" "[Midi Wave Data]"
    fi
    echo "$case: $(stat -c %s "$HOME/large1.$ext") bytes"
    for i in "${!dirs[@]}"; do
        if [ -x "${dirs[$i]}/bench/pass_load_bench" ]; then
            printf '%-14s ' "${labels[$i]}:"
            QT_QPA_PLATFORM=offscreen "${dirs[$i]}/bench/pass_load_bench" "$HOME/large1.$ext" 2>/dev/null
        fi
    done
    for round in $(seq 1 "$rounds"); do
        for i in "${!dirs[@]}"; do
            log="$E2E_HOME/ticks.$case.$i.$round"
            show "${dirs[$i]}/bench/show_window_bench" "$log"
            printf 'round %d, %-14s %d large loads; near a large load: %s; net: %s\n' "$round" \
                "${labels[$i]}" "$(large_loads "$log")" "$(tick_lateness "$log" | lateness_summary near)" \
                "$(tick_lateness "$log" | lateness_summary near net)"
        done
    done
    echo
done
for case in $cases; do
    for i in "${!dirs[@]}"; do
        logs=("$E2E_HOME"/ticks."$case"."$i".*)
        echo "$case, ${labels[$i]}, $rounds rounds, $(large_loads "${logs[@]}") large loads:"
        tick_lateness "${logs[@]}" >"$E2E_HOME/lateness.$i"
        echo "  all ticks:                       $(lateness_summary all <"$E2E_HOME/lateness.$i")"
        echo "  all ticks, net:                  $(lateness_summary all net <"$E2E_HOME/lateness.$i")"
        echo "  within 2 s of a large load:      $(lateness_summary near <"$E2E_HOME/lateness.$i")"
        echo "  within 2 s of a large load, net: $(lateness_summary near net <"$E2E_HOME/lateness.$i")"
    done
done
