#!/bin/sh
# A second start ends at once, whatever its argument, while the first runs;
# the first is unaffected and ends normally on SIGTERM.
set -u
program=$1
tmp=$(mktemp -d)
first='' third=''
trap 'kill $first $third 2>/dev/null; rm -rf "$tmp"' EXIT
export HOME="$tmp" XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/run"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
lock="$XDG_RUNTIME_DIR/tsukimi3.lock"

# holds_lock PID: PID holds the instance lock, as the kernel lists the locks
# in /proc/locks (read there: taking the lock to try it could refuse the
# very start under test).
holds_lock() {
    [ -e "$lock" ] || return 1
    awk -v pid="$1" -v inode=":$(stat -c %i "$lock")" '
        $2 == "FLOCK" && $5 == pid && substr($6, length($6) - length(inode) + 1) == inode { found = 1 }
        END { exit !found }' /proc/locks
}

# wait_lock PID: waits up to 10 s until PID holds the lock; false if PID
# ends first or does not take it.
wait_lock() {
    for _ in $(seq 1 200); do
        holds_lock "$1" && return 0
        kill -0 "$1" 2>/dev/null || return 1
        sleep 0.05
    done
    return 1
}

"$program" /c &
first=$!
wait_lock $first || { echo "first instance did not start"; exit 1; }

# Each second start ends by itself with status 0, within the bound, while
# the first holds the lock: it refused itself (a start that is not refused
# opens its window and stays until it is closed).
for arg in /c /s /C "" /x; do
    timeout 5 "$program" "$arg"
    rc=$?
    [ $rc -eq 0 ] || { echo "second instance with '$arg' exited $rc"; exit 1; }
    holds_lock $first || { echo "the first instance lost the lock to a second start with '$arg'"; exit 1; }
done
kill -0 $first || { echo "first instance ended"; exit 1; }

# With the first gone, a new start is no longer refused: it takes the lock
# and stays up.
kill -TERM $first
wait $first
rc=$?
first=
[ $rc -eq 0 ] || { echo "first instance exited $rc on SIGTERM"; exit 1; }
"$program" /c &
third=$!
wait_lock $third || { echo "a start after the first ended was refused"; exit 1; }
kill -TERM $third
wait $third
rc=$?
third=
[ $rc -eq 0 ] || { echo "the start after the first exited $rc on SIGTERM"; exit 1; }
echo "second instance: ok"
