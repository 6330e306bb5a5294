#!/bin/bash
# Checks the libraries of src/ against the layer table of docs/ARCHITECTURE.md:
#   check_layers.sh --table FILE --src DIR [--library NAME FILE...]... [--links NAME LIBRARY...]...
# --library names a library and the files it is built from (sources and
# headers); --links names a library and the libraries of the table that CMake
# links it to. The table's rows are
#   | `library` | `folder` | `used`, `used` or — | family, family or — |
# Every file under DIR must belong to a library, and each of its includes must
# name
#   - a header of its own folder, or of a library that its row may use, as
#     "<folder>/<File>.h" (one style: no bare names, no parent paths); a folder
#     that holds two libraries tells them apart by their files;
#   - or a system header of the C++ standard library, or of a family in its
#     row: Qt (but D-Bus), D-Bus, X11 (X11/, xcb/), Wayland (wayland-*),
#     xkbcommon (xkbcommon/), SDL,
#     FluidSynth, fontconfig, POSIX (any other system header).
# Every link given must be in the row too. Prints one line per offence and
# exits 1 if there is any, 2 if the arguments or the table are wrong.
set -u

# The C++ standard library's headers, C ones in their <cname> form included.
std_headers=" algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono
cinttypes climits clocale cmath codecvt compare complex concepts condition_variable coroutine csetjmp csignal
cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque exception execution expected
filesystem format forward_list fstream functional future initializer_list iomanip ios iosfwd iostream istream
iterator latch limits list locale map memory memory_resource mutex new numbers numeric optional ostream queue
random ranges ratio regex scoped_allocator semaphore set shared_mutex source_location span sstream stack
stdexcept stop_token streambuf string string_view syncstream system_error thread tuple type_traits typeindex
typeinfo unordered_map unordered_set utility valarray variant vector version "
std_headers=${std_headers//$'\n'/ }

fail_usage() {
    echo "check_layers: $*" >&2
    exit 2
}

table="" src=""
declare -A library_of     # file (absolute) -> library
declare -A folder_of      # library -> folder (from the table)
declare -A may_use        # library -> " used used "
declare -A families       # library -> " family family "
declare -a link_lines=()  # "library dep dep"
mode="" current=""
for arg in "$@"; do
    case $arg in
        --table | --src) mode=$arg ;;
        --library | --links) mode=$arg; current="" ;;
        *)
            case $mode in
                --table) table=$arg ;;
                --src) src=${arg%/} ;;
                --library)
                    if [ -z "$current" ]; then current=$arg; else
                        [ -f "$arg" ] || fail_usage "no such file: $arg"
                        library_of[$(realpath "$arg")]=$current
                    fi ;;
                --links)
                    if [ -z "$current" ]; then current=$arg; link_lines+=("$arg"); else
                        link_lines[${#link_lines[@]}-1]+=" $arg"
                    fi ;;
                *) fail_usage "$arg before an option" ;;
            esac ;;
    esac
done
[ -f "$table" ] || fail_usage "no layer table: $table"
[ -d "$src" ] || fail_usage "no source folder: $src"
src=$(realpath "$src")

# The table: every row whose first cell is a `name`.
names() { # the `names` of a cell, or nothing for —
    local cell=$1
    cell=${cell//\`/}
    cell=${cell//,/ }
    [ "$(echo $cell)" = "—" ] && return
    echo $cell
}
while IFS='|' read -r _ library folder used family _; do
    library=$(names "$library")
    [ -n "$library" ] || continue
    folder_of[$library]=$(names "$folder")
    may_use[$library]=" $(names "$used") "
    families[$library]=" $(names "${family// /}") "
done < <(grep -E '^\| `[a-z_0-9]+` \|' "$table")
[ ${#folder_of[@]} -gt 0 ] || fail_usage "no rows in the layer table $table"
for library in "${library_of[@]}"; do
    [ -n "${folder_of[$library]:-}" ] || fail_usage "library $library has no row in the layer table"
done

status=0
offence() {
    echo "$1"
    status=1
}

# The family of an angled include; empty for the standard library.
family_of() {
    local name=$1
    case $name in
        QDBus* | QtDBus/*) echo "D-Bus" ;;
        Q* | Qt*/*) echo "Qt" ;;
        SDL* | SDL2/*) echo "SDL" ;;
        fluidsynth*) echo "FluidSynth" ;;
        fontconfig/*) echo "fontconfig" ;;
        X11/* | xcb/* | X11*) echo "X11" ;;
        wayland-*) echo "Wayland" ;;
        xkbcommon/*) echo "xkbcommon" ;;
        *) case $std_headers in
               *" $name "*) echo "" ;;
               *) echo "POSIX" ;;
           esac ;;
    esac
}

# Why the library may not include the quoted name; empty when it may.
quoted_include() {
    local library=$1 name=$2 own_folder=${folder_of[$1]}
    case $name in
        *..*) echo "a parent path"; return ;;
        */*) ;;
        *) echo "a bare name: include it as \"<folder>/${name}\""; return ;;
    esac
    local header="$src/$name" folder=${name%%/*}
    local target=${library_of[$header]:-}
    if [ -z "$target" ]; then
        echo "no header of a library of src/"
        return
    fi
    if [ "$target" = "$library" ] || [[ ${may_use[$library]} == *" $target "* ]]; then
        return
    fi
    if [ "$folder" = "$own_folder" ]; then
        echo "a header of $target, which $library may not use"
    else
        echo "$folder/ ($target), which $library may not use"
    fi
}

while IFS= read -r file; do
    file=$(realpath "$file")
    library=${library_of[$file]:-}
    if [ -z "$library" ]; then
        offence "$file: belongs to no library"
        continue
    fi
    number=0
    while IFS= read -r line; do
        number=$((number + 1))
        [[ $line =~ ^[[:space:]]*#[[:space:]]*include(_next)?[[:space:]]*([\<\"])([^\>\"]*)[\>\"] ]] || continue
        kind=${BASH_REMATCH[2]} name=${BASH_REMATCH[3]}
        if [ "$kind" = "<" ]; then
            family=$(family_of "$name")
            why=""
            if [ -n "$family" ] && [[ ${families[$library]} != *" $family "* ]]; then
                why="$family, which $library may not use"
            fi
            shown="<$name>"
        else
            why=$(quoted_include "$library" "$name")
            shown="\"$name\""
        fi
        [ -z "$why" ] || offence "$file:$number: $library may not include $shown: $why"
    done < "$file"
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) | sort)

for entry in "${link_lines[@]}"; do
    read -r library deps <<< "$entry"
    [ -n "${folder_of[$library]:-}" ] || fail_usage "library $library has no row in the layer table"
    for dep in $deps; do
        [[ ${may_use[$library]} == *" $dep "* ]] || offence "$library links $dep, which its row may not use"
    done
done
exit $status
