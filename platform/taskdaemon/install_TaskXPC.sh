#!/bin/bash
# Registers the task daemon for the user running this script, who needs no administrator rights:
# the session bus starts the daemon when the program first calls it, and the desktop starts it at
# each login. The daemon lets only <program> register with it, and starts it for due tasks.
# Usage: install_TaskXPC.sh <service name> <daemon program> <program>
# Exit status 0 when both files are written, 1 (with the reason on stderr) otherwise.
set -u

fail() {
    echo "install_TaskXPC.sh: $*" >&2
    exit 1
}

[ $# -eq 3 ] || fail "usage: install_TaskXPC.sh <service name> <daemon program> <program>"
service=$1
daemon=$2
program=$3

# The name becomes part of two file names: only what a bus name may hold, and no path.
bus_name='^[A-Za-z_-][A-Za-z0-9_-]*(\.[A-Za-z_-][A-Za-z0-9_-]*)+$'
if ! [[ $service =~ $bus_name ]] || [ ${#service} -gt 255 ]; then
    fail "not a bus name: '$service'"
fi
# An absolute path to an executable file, on one line: either file would take a line break for the
# start of a new entry.
checked_program() {
    local path=$1
    case $path in
    /*) ;;
    *) path="$PWD/$path" ;;
    esac
    if [ ! -f "$path" ] || [ ! -x "$path" ]; then
        fail "not an executable file: $path"
    fi
    case $path in
    *$'\n'* | *$'\r'*) fail "the path holds a line break: $path" ;;
    esac
    printf '%s' "$path"
}
daemon=$(checked_program "$daemon") || exit 1
program=$(checked_program "$program") || exit 1

services_dir="${XDG_DATA_HOME:-$HOME/.local/share}/dbus-1/services"
autostart_dir="${XDG_CONFIG_HOME:-$HOME/.config}/autostart"

# The bus reads Exec like a shell command line: single quotes keep blanks and every other
# character, and a single quote in the path is closed, escaped and reopened. The value's own
# escaping then doubles every backslash.
quote_for_bus() {
    local text=${1//\'/\'\\\'\'}
    text="'$text'"
    printf '%s' "${text//\\/\\\\}"
}

# Desktop entries quote with double quotes, inside which ", `, $ and \ take a backslash; the
# value's own escaping then doubles every backslash, and % is written %%.
quote_for_desktop() {
    local text=$1
    text=${text//\\/\\\\}
    text=${text//\"/\\\"}
    text=${text//\`/\\\`}
    text=${text//\$/\\\$}
    text="\"$text\""
    text=${text//\\/\\\\}
    text=${text//%/%%}
    printf '%s' "$text"
}

# Writes standard input to the file through a temporary file beside it, so that a reader never sees
# half a file and a failed write leaves the old one.
write_file() {
    local target=$1 dir temp
    dir=$(dirname "$target")
    mkdir -p "$dir" 2>/dev/null || fail "cannot create the folder $dir"
    temp=$(mktemp "$target.XXXXXX" 2>/dev/null) || fail "cannot write in $dir"
    if ! cat >"$temp" || ! chmod 644 "$temp" || ! mv -f "$temp" "$target"; then
        rm -f "$temp"
        fail "cannot write $target"
    fi
}

write_file "$services_dir/$service.service" <<END
[D-BUS Service]
Name=$service
Exec=$(quote_for_bus "$daemon") $(quote_for_bus "$program")
END

write_file "$autostart_dir/$service.desktop" <<END
[Desktop Entry]
Type=Application
Name=Scheduled recording tasks
Comment=Starts scheduled recordings at their time
Exec=$(quote_for_desktop "$daemon") $(quote_for_desktop "$program")
Terminal=false
NoDisplay=true
END

# A running bus may go on starting the daemon from an earlier path until it reads its service
# folders again. Only a bus the session already has is asked: a bare dbus-send could start one.
if [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ -S "${XDG_RUNTIME_DIR:-/nonexistent}/bus" ]; then
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.ReloadConfig >/dev/null 2>&1 || true
fi
exit 0
