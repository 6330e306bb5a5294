#!/bin/sh
# Lints the C and C++ sources and fails on any finding:
#   - their formatting, against the repository's .clang-format
#     (clang-format --dry-run -Werror; `clang-format -i FILE` mends a file);
#   - clang-tidy with the checks of .clang-tidy, over the program and its
#     tools: every file of src, tools and bench in the build's
#     compile database (not the files the build generates), several at once.
#     The tests and fuzz targets get the formatting check only: clang-tidy
#     spends most of its time parsing Qt's and GoogleTest's headers again
#     for each file, and the tests would double the run.
#   scripts/lint.sh [BUILD_DIR]   a configured build folder (default: build)
#   TSUKIMI3_JOBS   parallel clang-tidy runs (default: the number of processors)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
jobs=${TSUKIMI3_JOBS:-$(nproc)}
folders="src tests bench fuzz tools"
tidy_folders="src tools bench"
cd "$root"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

for folder in $folders; do
    if [ -d "$folder" ]; then
        find "$folder" -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \)
    fi
done | sort >"$work/sources"
if ! xargs clang-format --dry-run -Werror <"$work/sources"; then
    echo "lint: the formatting differs from .clang-format" >&2
    status=1
fi

# One compile command per file: a file built into several programs (the Qt
# test main) is checked once.
if [ ! -f "$build/compile_commands.json" ]; then
    echo "lint: no compile database in $build (configure the build first)" >&2
    exit 1
fi
mkdir "$work/db" "$work/out"
python3 - "$build/compile_commands.json" "$work/db/compile_commands.json" "$work/files" "$root" $tidy_folders <<'PY'
import json, os, sys
source, database, files, root, folders = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:]
ours = tuple(os.path.join(root, folder) + os.sep for folder in folders)
kept = {}
for entry in json.load(open(source)):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if path.startswith(ours) and path not in kept:
        kept[path] = dict(entry, file=path)
with open(database, "w") as out:
    json.dump(list(kept.values()), out)
with open(files, "w") as out:
    out.writelines(path + "\n" for path in sorted(kept))
PY

# Headers count as ours in the source folders and in the build's include
# roots, which link to them.
filter="^($root/(src|bench|resources|packaging)|$build/include)/"
# Each run writes its findings to a file of its own, so that parallel runs do
# not mix their lines; the file is named by the run's place in the list.
if ! nl -ba -w1 -s' ' "$work/files" | xargs -P "$jobs" -L 1 sh -c \
    'clang-tidy -p "$0" --quiet --header-filter="$1" "$4" >"$2/$3" 2>&1' "$work/db" "$filter" "$work/out"
then
    status=1
fi
# clang-tidy's counts of what it suppressed or turned into errors say nothing new.
cat "$work/out"/* 2>/dev/null | grep -Ev '^[0-9]+ warnings? (generated|treated as errors?)\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^Error while processing ' || true
if [ "$status" -ne 0 ]; then
    echo "lint: FAILED ($(wc -l <"$work/files") files checked by clang-tidy)" >&2
    exit 1
fi
echo "lint: clean ($(wc -l <"$work/sources") files formatted, $(wc -l <"$work/files") checked by clang-tidy)"
