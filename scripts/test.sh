#!/bin/sh
# Sets up, builds and runs every test: unit, widget and end-to-end (on a
# private virtual X server), then the lint (formatting and clang-tidy,
# scripts/lint.sh), then the unit and widget tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then a short run of each
# fuzz target.
#   TSUKIMI3_JOBS   parallel jobs (default: the number of processors)
#   TSUKIMI3_QUICK  set to 1 to skip the sanitizer build and the fuzzing
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
jobs=${TSUKIMI3_JOBS:-$(nproc)}

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTSUKIMI3_WERROR=ON >/dev/null
cmake --build "$root/build" -j "$jobs"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"
# Formatting and clang-tidy, over the build's compile database.
TSUKIMI3_JOBS=$jobs "$root/scripts/lint.sh" "$root/build"

if [ "${TSUKIMI3_QUICK:-0}" != 1 ]; then
    cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTSUKIMI3_WERROR=ON \
        -DTSUKIMI3_SANITIZE=ON -DTSUKIMI3_BENCH=OFF >/dev/null
    cmake --build "$root/build-asan" -j "$jobs"
    # The end-to-end tests ran on the normal build; here the unit and widget
    # tests. Every test that starts the program or another real process as a
    # user would carries the label e2e.
    ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" -LE e2e
    if [ -x "$root/scripts/fuzz-short.sh" ]; then
        "$root/scripts/fuzz-short.sh" 30
    fi
fi
echo "all tests passed"
