#!/usr/bin/env bash
# desk.sh DIR [SESSION]: the desktop of one copy, run by lan.sh inside the
# copy's network namespace under the copy's own session bus (dbus-run-session),
# so that the abstract sockets of D-Bus and AT-SPI are found by the program and
# the reader alike. An X11 session (the default) is an X server of its own (Xvfb
# on a free display) with the openbox window manager; a Wayland session
# (SESSION "wayland") is the weston compositor on its headless backend. Both get
# the accessibility bus; the environment the program needs is written to
# DIR/env, and then the desk becomes the reader (reader.py), which lives until
# the test kills this desk's process group.
set -u
dir=$1
session=${2:-x11}
here=$(dirname "$(readlink -f "$0")")
export XDG_RUNTIME_DIR=$dir/run
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

atspi_start() {
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$dir/atspi.log" 2>&1 &
}

# The program asks the session bus for the accessibility bus: it must be there
# first, or the bus would start a second launcher. Then the program's
# environment is written and the desk becomes the reader.
atspi_wait_then_read() {
    local i
    for ((i = 0; i < 600; i++)); do
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null |
            grep -q 'boolean true' && break
        sleep 0.05
    done
    echo "$(date +%T.%N) accessibility bus up" >&2
    {
        printf 'DBUS_SESSION_BUS_ADDRESS=%s\nXDG_RUNTIME_DIR=%s\n' \
            "$DBUS_SESSION_BUS_ADDRESS" "$XDG_RUNTIME_DIR"
        [[ -n ${DISPLAY-} ]] && printf 'DISPLAY=%s\n' "$DISPLAY"
        [[ -n ${WAYLAND_DISPLAY-} ]] && printf 'WAYLAND_DISPLAY=%s\n' "$WAYLAND_DISPLAY"
    } >"$dir/env.tmp"
    mv "$dir/env.tmp" "$dir/env"
    exec /usr/bin/python3 "$here/reader.py" "$dir" 2>"$dir/reader.log"
}

# The compositor listens on a socket in this desk's own runtime folder. Its
# headless backend needs no GPU and, without --use-pixman, renders nothing; it
# has an output but no seat, so nothing can type or click: the tests act through
# the accessibility bus. With --debug it serves its scene graph (weston-debug
# scene-graph), where the test finds the program's window mapped.
if [[ $session == wayland ]]; then
    unset DISPLAY
    export WAYLAND_DISPLAY=wayland-vostel
    weston --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --width=1024 --height=768 \
        --idle-time=0 --debug >"$dir/weston.log" 2>&1 &
    echo "$!" >"$dir/weston.pid"
    for ((i = 0; i < 600; i++)); do
        timeout 2 weston-info >/dev/null 2>&1 && break
        kill -0 "$(<"$dir/weston.pid")" 2>/dev/null || break
        sleep 0.05
    done
    timeout 2 weston-info >/dev/null 2>&1 || {
        echo "weston did not start" >&2
        exit 1
    }
    echo "$(date +%T.%N) compositor $WAYLAND_DISPLAY up" >&2
    atspi_start
    atspi_wait_then_read
fi

# An X server on a display number of its own. It listens on the abstract socket
# alone, which is the namespace's own, so no socket file in /tmp is shared with
# other X servers; but its lock file and its compiled keymap (server-<n>.xkm) are
# named by the number machine-wide, so each desktop takes a free number: the lock
# file refuses one in use, and the next is tried. Xvfb writes the number to the
# descriptor once it is listening. Without -noreset the server would start
# afresh (and compile its keymap again) each time its last client leaves, as
# the probes below do.
display=$((100 + RANDOM % 20000))
for ((try = 0; try < 50; try++, display++)); do
    : >"$dir/display"
    Xvfb ":$display" -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -nolisten unix -noreset \
        3>"$dir/display" 2>"$dir/xvfb.log" &
    xvfb=$!
    for ((i = 0; i < 600; i++)); do
        [[ -s $dir/display ]] && break 2
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.05
    done
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
done
[[ -s $dir/display ]] || {
    echo "Xvfb did not start" >&2
    exit 1
}
echo "$xvfb" >"$dir/xvfb.pid"
export DISPLAY=:$(tr -dc 0-9 <"$dir/display")
echo "$(date +%T.%N) X server $DISPLAY up" >&2

# The number comes before the server takes connections: wait until it answers.
for ((i = 0; i < 600; i++)); do
    xprop -root >/dev/null 2>&1 && break
    sleep 0.05
done
# A German keyboard: the tests type umlauts and sharp s, which then have keys of
# their own. For a character missing from the keyboard xdotool maps a spare key
# for a moment, and a program that reads the key after the map is restored gets
# another character.
setxkbmap -layout de
atspi_start
# A window that comes before the window manager has taken the screen would not
# get the keyboard.
openbox --sm-disable >>"$dir/openbox.log" 2>&1 &
for ((i = 0; i < 600; i++)); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
done
echo "$(date +%T.%N) window manager up" >&2
atspi_wait_then_read
