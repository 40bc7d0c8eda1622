#!/bin/sh
# Runs one test program in a fresh home, runtime and temporary folder with the services it needs,
# each of its own, and removes them all when the test ends. VUDORAVE_TEST_SERVICES names the services (any of):
#   x11    an Xvfb on a display it picks itself, with openbox (DISPLAY)
#   audio  PulseAudio with null sinks in the test's runtime folder (PULSE_SERVER)
#   dbus   a session bus (DBUS_SESSION_BUS_ADDRESS)
#   wayland  a headless sway with one output HEADLESS-1 (1280x720, or VUDORAVE_TEST_WAYLAND_SIZE) and
#          XWayland (WAYLAND_DISPLAY as an absolute path, SWAYSOCK, DISPLAY of XWayland,
#          XDG_CURRENT_DESKTOP=sway, XDG_SESSION_TYPE=wayland),
#          PipeWire with WirePlumber in the test's runtime folder, and the ScreenCast portal on a
#          session bus (so it implies dbus); VUDORAVE_TEST_PORTAL=refuse makes the portal refuse every cast,
#          VUDORAVE_TEST_PORTAL_PRELOAD names the library that lets it cast at all
# Tests of their own services can thus run side by side. Every service and the test run in the
# foreground under setpriv --pdeathsig KILL, so that the kernel ends them with this script even
# when it is killed outright (ctest's timeout sends SIGKILL).
set -u
folder=$(mktemp -d "${TMPDIR:-/tmp}/vudorave-test.XXXXXX") || exit 1
home="$folder/home"
runtime="$folder/runtime"
services="$folder/services"
mkdir -p "$home/config" "$home/data" "$home/cache" "$runtime" "$services" "$folder/tmp"
chmod 700 "$runtime"

pids=""
test_pid=""
sway_folder=""
# running <pid>: it has not ended (an ended child stays a zombie until it is waited for).
running() {
    state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1)
    [ -n "$state" ] && [ "$state" != Z ]
}
finish() {
    [ -z "$test_pid" ] || kill -9 "$test_pid" 2>/dev/null
    # shellcheck disable=SC2086
    [ -z "$pids" ] || kill $pids 2>/dev/null
    n=0
    for pid in $pids; do
        while running "$pid" && [ $n -lt 50 ]; do sleep 0.1; n=$((n + 1)); done
        kill -9 "$pid" 2>/dev/null
    done
    wait
    rm -rf "$folder"
    [ -z "$sway_folder" ] || rm -rf "$sway_folder"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
    echo "run-isolated: $1"
    for log in "$services"/*.log; do
        [ -e "$log" ] && { echo "--- $log"; tail -n 20 "$log"; }
    done
    exit 1
}

# start <name> <command...>: runs a service in the background, its output in <name>.log and its
# file descriptor 3 on the pipe <name>.ready when there is one.
start() {
    name=$1
    shift
    ready=/dev/null
    [ -p "$services/$name.ready" ] && ready="$services/$name.ready"
    (exec setpriv --pdeathsig KILL "$@" >"$services/$name.log" 2>&1 3>"$ready") &
    last_pid=$!
    pids="$last_pid $pids"
}

# start_reporting <name> <command...>: starts a service that writes one line to file descriptor 3
# once it serves (its display number, its address) and puts that line in $line; an empty line
# when it ended first.
start_reporting() {
    mkfifo "$services/$1.ready"
    start "$@"
    line=""
    read -r line <"$services/$1.ready" || true
}

# wait_until <seconds> <pid> <command...>: until the command succeeds; fails when the time is up
# or the service <pid> has ended.
wait_until() {
    limit=$(($1 * 20))
    pid=$2
    shift 2
    n=0
    until "$@" >/dev/null 2>&1; do
        running "$pid" || return 1
        n=$((n + 1))
        [ $n -lt "$limit" ] || return 1
        sleep 0.05
    done
}

# bus_name_owned <name>: a program owns that name on the session bus.
bus_name_owned() {
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.GetNameOwner "$1"
}

# The services keep their own files apart from the test's home.
export HOME="$services" XDG_RUNTIME_DIR="$runtime"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME DISPLAY PULSE_SERVER DBUS_SESSION_BUS_ADDRESS \
    WAYLAND_DISPLAY SWAYSOCK XDG_SESSION_TYPE
wanted=" ${VUDORAVE_TEST_SERVICES:-} "
case $wanted in *" wayland "*)
    case $wanted in *" x11 "*) fail "x11 and wayland would both set DISPLAY: a test takes one of them" ;; esac
    wanted="$wanted dbus "
    # The portal has the bus start the document portal, which ScreenCast does not need: its file
    # system, mounted in the runtime folder, would outlive the bus.
    mkdir -p "$HOME/.local/share/dbus-1/services"
    printf '[D-BUS Service]\nName=org.freedesktop.portal.Documents\nExec=/bin/false\n' \
        >"$HOME/.local/share/dbus-1/services/org.freedesktop.portal.Documents.service"
    ;;
esac

case $wanted in *" x11 "*)
    # A server that reported its display is started again when its display cannot be opened or
    # openbox cannot start on it: a loaded machine showed both, once in a while.
    for attempt in 1 2 3; do
        rm -f "$services/xvfb.ready"
        start_reporting xvfb Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp
        [ -n "$line" ] || fail "Xvfb did not start"
        xvfb=$last_pid
        export DISPLAY=":$line"
        if wait_until 30 "$xvfb" xdpyinfo; then
            # A fresh Xvfb without a window manager can lose the keyboard focus.
            start openbox openbox
            wait_until 30 "$last_pid" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' && break
            kill -9 "$last_pid" 2>/dev/null
        fi
        echo "run-isolated: no X server with openbox on $DISPLAY, attempt $attempt" >&2
        kill -9 "$xvfb" 2>/dev/null
        [ "$attempt" -lt 3 ] || fail "no X server with openbox on $DISPLAY"
    done
    ;;
esac

case $wanted in *" audio "*)
    # No display: the server then starts no session bus of its own through X.
    start pulseaudio env -u DISPLAY pulseaudio --daemonize=no --exit-idle-time=-1 -n \
        --load=module-native-protocol-unix \
        --load="module-null-sink sink_name=rec_sink" --load="module-null-sink sink_name=mic_feed" \
        --load="module-remap-source master=mic_feed.monitor source_name=fake_mic"
    export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
    wait_until 30 "$last_pid" pactl info || fail "PulseAudio did not start"
    pulse=$last_pid
    pactl set-default-sink rec_sink && pactl set-default-source fake_mic || fail "PulseAudio has no test sinks"
    # An idle null sink serves a new monitor stream only after up to two seconds, and plays
    # what it gets meanwhile that late; a sound card keeps time. Keep the sinks awake with
    # silence played at a short latency (a recording of their monitors would not outlast a
    # change of the default source).
    for sink in rec_sink mic_feed; do
        start "pacat-$sink" pacat --playback --latency-msec=20 -d "$sink" --raw /dev/zero
    done
    wait_until 30 "$pulse" sh -c '[ "$(pactl list short sink-inputs | wc -l)" -ge 2 ]' ||
        fail "the sinks were not kept awake"
    # Tests that start a sound server client of their own read this name.
    export VUDORAVE_PULSE_SERVER="$PULSE_SERVER"
    ;;
esac

case $wanted in *" dbus "*)
    # Services it starts come from the services' own data folder before the system's, never from
    # the user's (the bus takes the user's home from the password database, not from HOME).
    start_reporting dbus env XDG_DATA_HOME="$HOME/.local/share" dbus-daemon --session --nofork --print-address=3
    [ -n "$line" ] || fail "dbus-daemon did not start"
    export DBUS_SESSION_BUS_ADDRESS="$line"
    ;;
esac

case $wanted in *" wayland "*)
    # sway refuses to run as root, so root runs it as nobody, in a folder of nobody's outside the
    # test's folder (which only root may enter). Root still reaches its sockets.
    sway_folder=$(mktemp -d /tmp/vudorave-sway.XXXXXX) || fail "no folder for sway"
    mkdir -m 700 "$sway_folder/runtime" "$sway_folder/home"
    as_sway_user=""
    if [ "$(id -u)" -eq 0 ]; then
        chown -R nobody:nogroup "$sway_folder"
        # After the change of user: a change of user clears the death signal.
        as_sway_user="setpriv --reuid=nobody --regid=nogroup --clear-groups --pdeathsig KILL"
    fi
    # Once XWayland is set up, sway runs the last line, which reports its sockets and display.
    sway_ready="$sway_folder/home/ready"
    cat >"$sway_folder/config" <<EOF
output HEADLESS-1 mode ${VUDORAVE_TEST_WAYLAND_SIZE:-1280x720} position 0 0
xwayland force
default_border none
exec sh -c 'echo "\$WAYLAND_DISPLAY \$SWAYSOCK \$DISPLAY" >$sway_ready.new && mv $sway_ready.new $sway_ready'
EOF
    # shellcheck disable=SC2086
    start sway $as_sway_user env HOME="$sway_folder/home" XDG_RUNTIME_DIR="$sway_folder/runtime" \
        WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 sway -c "$sway_folder/config"
    sway=$last_pid
    wait_until 30 "$sway" test -s "$sway_ready" || fail "sway did not start"
    read -r wayland_socket sway_socket xwayland_display <"$sway_ready"
    export WAYLAND_DISPLAY="$sway_folder/runtime/$wayland_socket" SWAYSOCK="$sway_socket" \
        DISPLAY="$xwayland_display" XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland
    # XWayland lets in only sway's user.
    # shellcheck disable=SC2086
    wait_until 30 "$sway" $as_sway_user xhost "+si:localuser:$(id -un)" || fail "XWayland on $DISPLAY did not answer"
    wait_until 30 "$sway" xdpyinfo || fail "XWayland on $DISPLAY does not let the test in"

    # WirePlumber leaves the machine's sound cards, cameras and Bluetooth alone.
    mkdir -p "$HOME/.config/wireplumber/main.lua.d" "$HOME/.config/wireplumber/bluetooth.lua.d"
    printf '%s_monitor.enabled = false\n' alsa v4l2 libcamera >"$HOME/.config/wireplumber/main.lua.d/51-no-devices.lua"
    echo 'bluez_monitor.enabled = false' >"$HOME/.config/wireplumber/bluetooth.lua.d/51-no-devices.lua"
    start pipewire pipewire
    wait_until 30 "$last_pid" pw-cli info 0 || fail "PipeWire did not start"
    start wireplumber wireplumber
    wait_until 30 "$last_pid" sh -c 'pw-cli ls Metadata | grep -q "\"default\""' || fail "WirePlumber did not start"

    # The wlr portal casts the output without asking. Told to refuse, it asks a chooser that picks
    # nothing: SelectSources then answers 1 (cancelled), so a cast never gets to Start.
    if [ "${VUDORAVE_TEST_PORTAL:-}" = refuse ]; then
        chooser="chooser_type=simple
chooser_cmd=false"
    else
        chooser="chooser_type=none"
    fi
    printf '[screencast]\n%s\noutput_name=HEADLESS-1\nmax_fps=30\n' "$chooser" >"$services/xdpw.conf"
    # Without the library ctest names (tests/support/PortalSoftwareFrames.cpp) the portal cannot cast
    # this desktop, rendered in software: every Start answers 2.
    # Waited for by their names: a call to a name nobody owns yet would have the bus start a portal
    # of its own, without this desktop's environment.
    start xdpw env ${VUDORAVE_TEST_PORTAL_PRELOAD:+"LD_PRELOAD=$VUDORAVE_TEST_PORTAL_PRELOAD"} \
        /usr/libexec/xdg-desktop-portal-wlr -l INFO -c "$services/xdpw.conf"
    wait_until 30 "$last_pid" bus_name_owned org.freedesktop.impl.portal.desktop.wlr || fail "the wlr portal did not start"
    start portal /usr/libexec/xdg-desktop-portal -r
    wait_until 30 "$last_pid" bus_name_owned org.freedesktop.portal.Desktop || fail "the portal did not start"
    gdbus call --session --dest org.freedesktop.portal.Desktop --object-path /org/freedesktop/portal/desktop \
        --method org.freedesktop.DBus.Properties.Get org.freedesktop.portal.ScreenCast version >/dev/null ||
        fail "the portal has no ScreenCast"
    ;;
esac

# A temporary folder of its own too: what programs keep there by a fixed name (shared memory keys,
# local sockets) is then the test's own.
HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
    TMPDIR="$folder/tmp" setpriv --pdeathsig KILL "$@" &
test_pid=$!
wait "$test_pid"
status=$?
test_pid=""
exit $status
