#!/bin/bash
# Removes the null sink that install_AudioDriver.sh added, by unloading the module that made it.
# Every other sink and module stays, also the user's own null sinks. Runs as the user who owns
# the sound server.
set -u

readonly sink_name=vuvirovudorave_sound

modules=$(pactl list short modules 2>/dev/null) || exit 0
while IFS=$'\t' read -r index name arguments; do
    [ "$name" = module-null-sink ] || continue
    read -ra words <<<"$arguments"
    for word in "${words[@]}"; do
        if [ "$word" = "sink_name=$sink_name" ]; then
            echo "removing $sink_name (module $index)"
            pactl unload-module "$index"
        fi
    done
done <<<"$modules"
exit 0
