#!/bin/sh
# A user's road through the installed program under a real X server, window manager and sound
# server: choose the video recorder, record, stop on the bar, save in the preview, and find the
# recording in the output folder; then record again, let the program be killed during the
# preview, start it again, restore the recording and save it whole.
# Argument: the host program.
set -eu
host=$1
out="$HOME/out"
pids=""
cleanup() {
    for pid in $pids; do kill -9 "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    for log in "$HOME"/host-*.log; do echo "--- $log"; tail -n 40 "$log"; done
    exit 1
}

# Where the program's windows take their clicks, from the top left of each window's client area.
# The frame (720 x 301): the video recorder tile, then the record button on the recording page.
video_tile="96 121"
record_button="631 99"
# The control bar (714 x 44): Stop.
stop_button="66 21"
# The preview (970 x 570): Save, at the bottom right.
save_button="905 545"
# The recordings window (592 x 451) after a save: "Record more", at the bottom right.
record_more_button="527 421"

config="$XDG_CONFIG_HOME/VuviroVudorave"
mkdir -p "$config" "$out"
# No hotkey reminder and no countdown, so that the clicks meet the windows they expect.
cat >"$config/VuviroVudorave.ini" <<EOF
[General]
HotkeyRemind=true
CountDown=false
VideoFormat=0

[Path]
VideoFolder=$out
EOF

start() {
    "$host" >"$HOME/host-$1.log" 2>&1 &
    last_pid=$!
    pids="$pids $last_pid"
}

# The visible window of the process whose client area is W x H, waiting up to $3 tenths of a
# second; with "other" as the size, any window but the frame.
window_sized() {
    n=0
    while [ $n -lt "$3" ]; do
        for window in $(xdotool search --all --onlyvisible --pid "$pid" --class . 2>/dev/null); do
            size=$(xdotool getwindowgeometry "$window" 2>/dev/null | sed -n 's/.*Geometry: //p')
            if [ "$1" = other ]; then
                [ -n "$size" ] && [ "$size" != 720x301 ] && { echo "$window"; return 0; }
            elif [ "$size" = "$1x$2" ]; then
                echo "$window"
                return 0
            fi
        done
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
        n=$((n + 1))
    done
    return 1
}

# Where the window stands and what it shows, as the X server has it.
window_state() {
    geometry=$(xdotool getwindowgeometry --shell "$1") || return 1
    eval "$geometry"
    echo "$X $Y $WIDTH $HEIGHT $(ffmpeg -v error -f x11grab -video_size "${WIDTH}x$HEIGHT" -i "$DISPLAY+$X,$Y" \
        -frames:v 1 -f rawvideo - | md5sum)"
}

# Waits up to 20 s until the window stays where it is and shows the same picture for a moment:
# the window manager has placed it and the program has drawn it, a sliding page included. With
# a second argument, a state the window must have left first.
settled() { # settled <window> [earlier state]
    n=0
    last=""
    while [ $n -lt 100 ]; do
        now=$(window_state "$1") || fail "window $1 went away"
        [ "$now" = "$last" ] && [ "$now" != "${2:-}" ] && return 0
        last=$now
        sleep 0.2
        n=$((n + 1))
    done
    fail "window $1 did not settle"
}

click() { # click <window> <x> <y>
    xdotool mousemove --window "$1" "$2" "$3" click 1
}

# Waits up to 20 s for the number of recordings in the output folder to reach $1.
wait_for_recordings() {
    n=0
    while [ "$(find "$out" -name 'Video_*.mp4' | wc -l)" -lt "$1" ] && [ $n -lt 200 ]; do sleep 0.1; n=$((n + 1)); done
    [ "$(find "$out" -name 'Video_*.mp4' | wc -l)" -ge "$1" ]
}

# Records about six seconds from the record button and stops with the bar's Stop.
record_and_stop() {
    # shellcheck disable=SC2086
    click "$frame" $record_button
    bar=$(window_sized 714 44 100) || fail "no control bar after the record button"
    sleep 6
    # shellcheck disable=SC2086
    click "$bar" $stop_button
    preview=$(window_sized 970 570 300) || fail "no preview after Stop"
    settled "$preview"
}

check_duration() { # check_duration <file> <least seconds>
    seconds=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$1")
    awk -v s="$seconds" -v least="$2" 'BEGIN { exit !(s >= least) }' || fail "$1 lasts $seconds s, less than $2 s"
}

start first
pid=$last_pid
frame=$(window_sized 720 301 150) || fail "the program shows no frame"
settled "$frame"
chooser=$(window_state "$frame")
# shellcheck disable=SC2086
click "$frame" $video_tile
# The recording page slides in.
settled "$frame" "$chooser"
record_and_stop
# The player loads the recording meanwhile; Save does not wait for it.
# shellcheck disable=SC2086
click "$preview" $save_button
wait_for_recordings 1 || fail "Save put no recording into $out"
first_file=$(find "$out" -name 'Video_*.mp4')
check_duration "$first_file" 5.5
case "$(basename "$first_file")" in
Video_[0-9][0-9]-[0-9][0-9]-[0-9][0-9]_[0-9][0-9]-[0-9][0-9]-[0-9][0-9].mp4) ;;
*) fail "unexpected name $first_file" ;;
esac

# The recordings window opens on the saved recording; "Record more" goes back to the frame,
# where the second recording is killed during its preview.
history=$(window_sized 592 451 100) || fail "no recordings window after saving"
settled "$history"
# shellcheck disable=SC2086
click "$history" $record_more_button
frame=$(window_sized 720 301 100) || fail "the frame did not come back after saving"
record_and_stop
kill -9 "$pid"
wait "$pid" 2>/dev/null || true

start second
pid=$last_pid
# Yes (the default) restores the recording left unsaved.
question=$(window_sized other 0 150) || fail "no question about the unsaved recording"
settled "$question"
xdotool windowactivate --sync "$question" key Return
preview=$(window_sized 970 570 300) || fail "no preview of the restored recording"
settled "$preview"
# shellcheck disable=SC2086
click "$preview" $save_button
wait_for_recordings 2 || fail "the restored recording was not saved"
second_file=$(find "$out" -name 'Video_*.mp4' ! -path "$first_file")
check_duration "$second_file" 5.5
echo "PASS"
