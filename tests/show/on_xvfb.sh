#!/bin/bash
# Runs a test program on a private Xvfb of its own, with Qt on X11.
#   tests/show/on_xvfb.sh PROGRAM [ARGUMENTS]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/e2e/lib.sh"
trap stop_xvfb EXIT
start_xvfb 640x480
QT_QPA_PLATFORM=xcb "$@"
