# Sourced by the benchmarks that run the program as a user does: starts a desktop of its own, an
# Xvfb (1920x1080x24) with openbox, a tray host, a session bus and a sound server with a speaker
# and a microphone, and adds what it started to $pids. Needs $work (a folder) and $pids.

wait_for() { # wait_for <seconds> <command...>
    limit=$(($1 * 10)); shift; n=0
    until "$@" >/dev/null 2>&1; do
        n=$((n + 1)); [ $n -ge $limit ] && return 1; sleep 0.1
    done
}

display=130
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids="$pids $!"
export DISPLAY=":$display"
export QT_QPA_PLATFORM=xcb
wait_for 10 xdpyinfo || { echo "Xvfb did not start"; exit 1; }
openbox >"$work/openbox.log" 2>&1 &
pids="$pids $!"
wait_for 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window' || echo "openbox not ready; going on"
# The tray host's panel shows once it owns the tray. A window mapped while openbox is still
# starting can stay unmapped: start the tray host again then.
tries=0
while :; do
    trayer --edge top --align right --widthtype request --height 24 >"$work/trayer.log" 2>&1 &
    trayer_pid=$!
    wait_for 3 xdotool search --onlyvisible --class trayer && break
    kill "$trayer_pid"
    wait "$trayer_pid" 2>/dev/null || true
    tries=$((tries + 1))
    [ $tries -lt 3 ] || { echo "trayer did not start"; exit 1; }
done
pids="$pids $trayer_pid"

# A desktop has a session bus and a sound server; without them a program would try to start its own.
bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
DBUS_SESSION_BUS_ADDRESS=$(echo "$bus" | sed -n 1p)
export DBUS_SESSION_BUS_ADDRESS
pids="$pids $(echo "$bus" | sed -n 2p)"
pulse_runtime="$work/pulse-runtime"
mkdir -p "$pulse_runtime" && chmod 700 "$pulse_runtime"
XDG_RUNTIME_DIR="$pulse_runtime" pulseaudio --daemonize=yes --exit-idle-time=-1 -n \
    --load=module-native-protocol-unix --load="module-null-sink sink_name=speakers" \
    --load="module-null-sink sink_name=mic_feed" \
    --load="module-remap-source master=mic_feed.monitor source_name=microphone" >"$work/pulse.log" 2>&1
export PULSE_SERVER="unix:$pulse_runtime/pulse/native"
wait_for 10 pactl info || { echo "PulseAudio did not start"; cat "$work/pulse.log"; exit 1; }
pids="$pids $(cat "$pulse_runtime/pulse/pid")"
pactl set-default-sink speakers
pactl set-default-source microphone
