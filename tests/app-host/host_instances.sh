#!/bin/sh
# The installed program's life under a real X server with a window manager: a second start is
# refused with "<product> is running", in a box above the running program's windows, and ends at
# once; closing the window ends the program; a start after the first was killed works.
# Arguments: the host program, the product name.
set -eu
host=$1
product=$2
pids=""
cleanup() {
    for pid in $pids; do kill -9 "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

# The first visible window of a process titled with the product name, waiting up to 15 s.
window_of() {
    n=0
    while [ $n -lt 150 ]; do
        window=$(xdotool search --all --onlyvisible --pid "$1" --name "^$product\$" 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && { echo "$window"; return 0; }
        kill -0 "$1" 2>/dev/null || return 1
        sleep 0.1
        n=$((n + 1))
    done
    return 1
}

# Waits up to 10 s for a process of ours to end and prints its exit status.
exit_status_of() {
    n=0
    while kill -0 "$1" 2>/dev/null && [ $n -lt 100 ]; do sleep 0.1; n=$((n + 1)); done
    kill -0 "$1" 2>/dev/null && return 1
    wait "$1"
}

start() {
    "$host" >"$HOME/host-$1.log" 2>&1 &
    last_pid=$!
    pids="$pids $last_pid"
}

start first
first=$last_pid
frame=$(window_of "$first") || fail "the first start shows no window"

start second
second=$last_pid
box=$(window_of "$second") || fail "the second start shows no box titled $product"
# The box stays above the first instance's windows, even one the user brings forward, so that it
# never waits unseen under them.
xdotool windowactivate --sync "$frame"
stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | tr -d ',' | tr ' ' '\n' | grep '^0x' | xargs printf '%d\n')
[ "$(echo "$stacking" | grep -n -x "$box" | cut -d: -f1)" -gt "$(echo "$stacking" | grep -n -x "$frame" | cut -d: -f1)" ] ||
    fail "the running box went under the first instance's window"
xdotool windowactivate --sync "$box" key Return
status=0
exit_status_of "$second" || status=$?
[ "$status" -eq 0 ] || fail "the second start ended with $status"
kill -0 "$first" 2>/dev/null || fail "the first instance ended with the second"

kill -9 "$first"
wait "$first" 2>/dev/null || true
start third
third=$last_pid
frame=$(window_of "$third") || fail "a start after a killed instance shows no window"

xdotool windowactivate --sync "$frame" key --clearmodifiers alt+F4
status=0
exit_status_of "$third" || status=$?
[ "$status" -eq 0 ] || fail "closing the frame ended the program with $status"
echo "PASS"
