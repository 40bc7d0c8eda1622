#!/bin/bash
# Unregisters the task daemon of the user running this script and stops it when it runs. Its task
# list and log stay. Usage: uninstall_TaskXPC.sh <service name>
# Exit status 0 when neither file is left, 1 (with the reason on stderr) otherwise.
set -u

fail() {
    echo "uninstall_TaskXPC.sh: $*" >&2
    exit 1
}

[ $# -eq 1 ] || fail "usage: uninstall_TaskXPC.sh <service name>"
service=$1
bus_name='^[A-Za-z_-][A-Za-z0-9_-]*(\.[A-Za-z_-][A-Za-z0-9_-]*)+$'
if ! [[ $service =~ $bus_name ]] || [ ${#service} -gt 255 ]; then
    fail "not a bus name: '$service'"
fi

service_file="${XDG_DATA_HOME:-$HOME/.local/share}/dbus-1/services/$service.service"
autostart_file="${XDG_CONFIG_HOME:-$HOME/.config}/autostart/$service.desktop"

# The files go first: without the service file, no call below can start the daemon again.
rm -f "$service_file" "$autostart_file"
for file in "$service_file" "$autostart_file"; do
    [ ! -e "$file" ] || fail "cannot remove $file"
done

# Only a bus the session already has is asked: a bare dbus-send could start one.
is_running() {
    [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ -S "${XDG_RUNTIME_DIR:-/nonexistent}/bus" ] || return 1
    dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner "string:$service" 2>/dev/null | grep -q true
}

# Asked only when it runs: a call to a name without owner would start the daemon. The daemon's
# interface bears the service name.
if is_running; then
    dbus-send --session --type=method_call --dest="$service" /TaskDaemon "$service.Quit" >/dev/null 2>&1 || true
    for _ in $(seq 50); do
        is_running || exit 0
        sleep 0.1
    done
    echo "uninstall_TaskXPC.sh: the daemon $service did not quit" >&2
fi
exit 0
