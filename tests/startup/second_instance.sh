#!/bin/sh
# A second start ends at once, whatever its argument, while the first runs;
# the first is unaffected and ends normally on SIGTERM.
set -u
program=$1
tmp=$(mktemp -d)
trap 'kill $first 2>/dev/null; rm -rf "$tmp"' EXIT
export HOME="$tmp" XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/run"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

"$program" /c &
first=$!
# Wait until the first instance holds the lock.
for _ in $(seq 1 100); do
    [ -e "$XDG_RUNTIME_DIR/tsukimi3.lock" ] && break
    sleep 0.05
done
sleep 0.3
kill -0 $first || { echo "first instance did not start"; exit 1; }

for arg in /c /s /C "" /x; do
    start=$(date +%s%N)
    timeout 5 "$program" "$arg"
    rc=$?
    elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
    [ $rc -eq 0 ] || { echo "second instance with '$arg' exited $rc"; exit 1; }
    [ $elapsed -lt 2000 ] || { echo "second instance with '$arg' took ${elapsed} ms"; exit 1; }
done
kill -0 $first || { echo "first instance ended"; exit 1; }

# With the first gone, a new start is no longer refused: it stays up.
kill -TERM $first
wait $first
rc=$?
[ $rc -eq 0 ] || { echo "first instance exited $rc on SIGTERM"; exit 1; }
"$program" /c &
third=$!
sleep 0.5
kill -0 $third || { echo "a start after the first ended was refused"; exit 1; }
kill -TERM $third
wait $third
echo "second instance: ok"
