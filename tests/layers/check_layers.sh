#!/bin/bash
# Checks the include lines of the layers that must stay plain C++:
#   check_layers.sh [--settings PATH...] [--music PATH...] [--engine PATH...] [--window PATH...]
# A PATH is a file, or a folder whose .h, .cpp and .c files are all checked.
#   settings: the C++ standard library and its own headers ("settings/..." or
#             a file of its own folder), nothing else;
#   music:    the same for the music-device interface ("music/...");
#   engine:   the standard library, the settings, the music-device interface
#             and the engine's own "show/..." headers (those given after
#             --engine);
#   window:   anything but SDL, FluidSynth, X11 and D-Bus, which only platform/ may use.
# Prints one line per offending include and exits 1 if there is any.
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

declare -A layer_of        # file -> settings | music | engine | window
declare -A engine_header   # base name of an engine file -> 1
layer=""
add() {
    local path=$1 f
    if [ -d "$path" ]; then
        while IFS= read -r f; do layer_of[$f]=$layer; done < <(find "$path" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) | sort)
    elif [ -f "$path" ]; then
        layer_of[$path]=$layer
    else
        echo "check_layers: no such file or folder: $path" >&2
        exit 2
    fi
    if [ "$layer" = engine ] && [ -f "$path" ]; then engine_header[$(basename "$path")]=1; fi
}
for arg in "$@"; do
    case $arg in
        --settings) layer=settings ;;
        --music) layer=music ;;
        --engine) layer=engine ;;
        --window) layer=window ;;
        *) [ -n "$layer" ] || { echo "check_layers: $arg before a layer option" >&2; exit 2; }; add "$arg" ;;
    esac
done

# Why an angled include is barred from a plain C++ layer; empty when allowed.
plain_angled() {
    local name=$1
    case $name in
        Q* | Qt*/*) echo "Qt" ;;
        SDL* | SDL2/*) echo "SDL" ;;
        X11/* | xcb/* | X11*) echo "X11" ;;
        *) case $std_headers in
               *" $name "*) echo "" ;;
               *) echo "a system header, not the C++ standard library (POSIX headers belong in platform/)" ;;
           esac ;;
    esac
}

# Why a quoted include is barred from a plain C++ layer; empty when allowed.
# A bare name must be a file beside the including one (else the compiler would
# look for it on the system's paths), and for the engine one of its own files.
plain_quoted() {
    local layer=$1 name=$2 folder=$3
    case $name in
        *..*) echo "a path outside the layer" ;;
        platform/*) echo "platform/" ;;
        settings/*) if [ "$layer" = music ]; then echo "the settings"; fi ;;
        music/*) if [ "$layer" = settings ]; then echo "the music device"; fi ;;
        show/*) if [ "$layer" = engine ]; then own_engine_file "$layer" "${name#show/}";
                else echo "the show"; fi ;;
        */*) echo "another folder" ;;
        *) if [ ! -f "$folder/$name" ]; then echo "not a file of its own folder";
           else own_engine_file "$layer" "$name"; fi ;;
    esac
}
own_engine_file() {
    if [ "$1" = engine ] && [ -z "${engine_header[$2]:-}" ]; then echo "a show file outside the engine"; fi
}

# Why a window file may not include this; empty when allowed.
window_include() {
    local name=$1
    case $name in
        SDL* | SDL2/*) echo "SDL" ;;
        fluidsynth*) echo "FluidSynth" ;;
        X11/* | xcb/* | X11*) echo "X11" ;;
        QDBus* | QtDBus/*) echo "D-Bus" ;;
        *) echo "" ;;
    esac
}

status=0
for file in $(printf '%s\n' "${!layer_of[@]}" | sort); do
    layer=${layer_of[$file]}
    number=0
    while IFS= read -r line; do
        number=$((number + 1))
        [[ $line =~ ^[[:space:]]*#[[:space:]]*include(_next)?[[:space:]]*([\<\"])([^\>\"]*)[\>\"] ]] || continue
        kind=${BASH_REMATCH[2]} name=${BASH_REMATCH[3]}
        if [ "$layer" = window ]; then
            why=$(window_include "$name")
        elif [ "$kind" = "<" ]; then
            why=$(plain_angled "$name")
        else
            why=$(plain_quoted "$layer" "$name" "$(dirname "$file")")
        fi
        if [ -n "$why" ]; then
            if [ "$kind" = "<" ]; then shown="<$name>"; else shown="\"$name\""; fi
            echo "$file:$number: the $layer layer may not include $shown: $why"
            status=1
        fi
    done < "$file"
done
exit $status
