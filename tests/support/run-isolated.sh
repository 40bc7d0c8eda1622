#!/bin/sh
# Runs one test program in a fresh home folder and removes it afterwards.
set -u
home=$(mktemp -d "${TMPDIR:-/tmp}/vudorave-test.XXXXXX") || exit 1
mkdir -p "$home/config" "$home/data" "$home/runtime" "$home/cache"
chmod 700 "$home/runtime"
# Keep a sound server that the test script started reachable from the fresh runtime folder.
if [ -n "${VUDORAVE_PULSE_SERVER:-}" ]; then
    export PULSE_SERVER="$VUDORAVE_PULSE_SERVER"
fi
HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" "$@"
status=$?
rm -rf "$home"
exit $status
