#!/bin/bash
# Makes the computer's own sound recordable. The recorder records the monitor of the sound
# server's default sink, so this needs a running sound server with a default sink. It starts the
# user's sound server when none answers and, when the server has no sink at all, adds a null sink
# of the recorder's own (uninstall_AudioDriver.sh removes exactly that one).
# Runs as the user who owns the sound server. Exit 0 when the default sink has a monitor, else 1.
set -u

readonly sink_name=vuvirovudorave_sound
# module-null-sink reads the description with its blanks escaped.
readonly sink_description='Vuviro\ System\ Sound'

server_answers() {
    pactl info >/dev/null 2>&1
}

# A freshly started server takes a moment before it accepts clients.
wait_for_server() {
    local tries=50
    while ! server_answers; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

start_server() {
    if systemctl --user cat pipewire-pulse.socket >/dev/null 2>&1; then
        systemctl --user start pipewire-pulse.socket
    else
        pulseaudio --start
    fi
}

default_sink_has_monitor() {
    local sink
    sink=$(pactl get-default-sink 2>/dev/null) || return 1
    [ -n "$sink" ] || return 1
    # Both sound servers name a sink's monitor source after the sink.
    pactl list short sources | cut -f2 | grep -qxF "$sink.monitor"
}

if ! server_answers; then
    echo "no sound server answers; starting the user's one"
    start_server
    if ! wait_for_server; then
        echo "the sound server did not start" >&2
        exit 1
    fi
fi

if [ -z "$(pactl list short sinks)" ]; then
    echo "the sound server has no sink; adding $sink_name"
    if ! pactl load-module module-null-sink "sink_name=$sink_name" \
        "sink_properties=device.description=\"$sink_description\"" >/dev/null; then
        echo "$sink_name could not be added" >&2
        exit 1
    fi
    pactl set-default-sink "$sink_name"
fi

if default_sink_has_monitor; then
    exit 0
fi
echo "the default sink has no monitor" >&2
exit 1
