#!/usr/bin/env bash
# A simulated LAN for the end-to-end tests, sourced by tests/e2e/*_test.sh.
#
# lan_up N makes N network namespaces, each with one interface 198.18.0.<i>/24
# (broadcast 198.18.0.255) plugged into a bridge that lives in a namespace of its
# own, so the machine's own network is never touched. Every copy of the program
# runs in a namespace from its own directory (a hard copy of the binary, so that
# the program finds its vostel.ini next to itself), with logging on, on a desktop
# of its own (desk.sh: Xvfb, openbox, a session bus and the accessibility bus,
# all inside the namespace, as their abstract sockets do not cross namespaces).
#
# The tests use a copy as its user and a screen reader would: input goes through
# the X server (xdotool, XTest) to places read from the accessibility bus, and
# what the copy shows is read through AT-SPI by the copy's reader (reader.py),
# besides its log and its settings file. Everything is removed on exit, whatever
# happens.
#
# Needs root (or the rights to make namespaces), iproute2, Xvfb, openbox,
# xdotool, xprop, dbus, at-spi2-core and python3-pyatspi. When something is
# missing the test says so and fails.
#
# A program built with AddressSanitizer or UndefinedBehaviorSanitizer writes its
# reports to sanitizer.<pid> in the copy's directory (the options given to the test
# in ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS still apply); any report fails
# the test, shown in full, whether it came from a copy that stopped on the error,
# from a leak check at a copy's exit or from anything else the copy wrote.

set -uo pipefail

VOSTEL_BIN=$(readlink -f "${1:?usage: $0 <path of vostel>}")
E2E_DIR=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
LAN_ID="vt$$"
LAN_HUB="${LAN_ID}-hub"
LAN_DIR=$(mktemp -d "${TMPDIR:-/tmp}/vostel-e2e.XXXXXX")
LAN_NODES=()
declare -A COPY_PID=() COPY_DIR=() COPY_NODE=() COPY_SESSION=() DESK_PID=()
# Other processes a test started (peers, helpers on a desktop), ended on exit.
LAN_PIDS=()
declare -i LAN_FAILURES=0

# desk_stop NAMES...: ends the copies' desktops, each its own process group, and
# removes an X server's lock file that a kill left behind.
desk_stop() {
    local name group i
    for name in "$@"; do kill -TERM -- "-${DESK_PID[$name]}" 2>/dev/null; done
    for ((i = 0; i < 40; i++)); do
        local running=0
        for name in "$@"; do kill -0 -- "-${DESK_PID[$name]}" 2>/dev/null && running=1; done
        ((running)) || break
        sleep 0.05
    done
    for name in "$@"; do
        group=${DESK_PID[$name]}
        kill -KILL -- "-$group" 2>/dev/null
        wait "$group" 2>/dev/null
        local dir=${COPY_DIR[$name]} lock
        lock="/tmp/.X$(tr -dc 0-9 2>/dev/null <"$dir/display")-lock"
        if [[ -f $dir/xvfb.pid && -f $lock &&
            $(tr -dc 0-9 <"$lock") == "$(tr -dc 0-9 <"$dir/xvfb.pid")" ]]; then
            rm -f "$lock"
        fi
        unset "DESK_PID[$name]"
    done
}

# sanitizer_reports: shows every sanitizer report the copies wrote; false when
# there is one.
sanitizer_reports() {
    local report found=0
    for report in "$LAN_DIR"/*/sanitizer.*; do
        [[ -f $report ]] || continue
        echo "FAIL: sanitizer report ${report#"$LAN_DIR"/}:" >&2
        cat "$report" >&2
        found=1
    done
    ((found == 0))
}

lan_cleanup() {
    local status=$? name pid
    for pid in "${LAN_PIDS[@]}"; do
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    for name in "${!COPY_PID[@]}"; do
        kill -KILL "${COPY_PID[$name]}" 2>/dev/null
        wait "${COPY_PID[$name]}" 2>/dev/null
    done
    # Reports written after finish() looked (or on a way out that skipped it).
    if [[ -d $LAN_DIR ]] && ! sanitizer_reports; then
        ((status == 0)) && status=1
    fi
    ((${#DESK_PID[@]} > 0)) && desk_stop "${!DESK_PID[@]}"
    for ns in "${LAN_NODES[@]}" "$LAN_HUB"; do
        ip netns del "$ns" 2>/dev/null
    done
    rm -rf "$LAN_DIR"
    exit "$status"
}
trap lan_cleanup EXIT
trap 'exit 130' INT TERM

fail() {
    echo "FAIL: $*" >&2
    LAN_FAILURES+=1
}

pass() { echo "ok: $*"; }

finish() {
    if ! sanitizer_reports; then
        # Shown once: the copies' directories are about to go.
        rm -f "$LAN_DIR"/*/sanitizer.*
        LAN_FAILURES+=1
    fi
    if ((LAN_FAILURES > 0)); then
        echo "$LAN_FAILURES check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
    exit 0
}

for tool in ip Xvfb openbox xdotool xprop dbus-run-session dbus-send /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" >/dev/null || {
        echo "FAIL: $tool is missing (see the test packages in scripts/deps.sh)" >&2
        exit 1
    }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || {
    echo "FAIL: /usr/bin/python3 cannot import pyatspi (package python3-pyatspi)" >&2
    exit 1
}

# lan_up N: namespaces <id>-n1 .. <id>-nN on one bridge.
lan_up() {
    local count=$1 i ns
    if ! command -v ip >/dev/null; then
        echo "FAIL: iproute2 (ip) is missing; the simulated LAN cannot be built" >&2
        exit 1
    fi
    if ! ip netns add "$LAN_HUB" 2>"$LAN_DIR/netns.err"; then
        echo "FAIL: cannot create network namespaces ($(cat "$LAN_DIR/netns.err"));" \
            "these tests need root" >&2
        exit 1
    fi
    ip -n "$LAN_HUB" link add br0 type bridge || exit 1
    ip -n "$LAN_HUB" link set br0 up || exit 1
    for ((i = 1; i <= count; i++)); do
        ns="${LAN_ID}-n$i"
        ip netns add "$ns" || exit 1
        LAN_NODES+=("$ns")
        ip -n "$LAN_HUB" link add "p$i" type veth peer name eth0 netns "$ns" || exit 1
        ip -n "$LAN_HUB" link set "p$i" master br0 up || exit 1
        ip -n "$ns" link set lo up || exit 1
        ip -n "$ns" addr add "198.18.0.$i/24" broadcast 198.18.0.255 dev eth0 || exit 1
        ip -n "$ns" link set eth0 up || exit 1
    done
}

# node_ns I: the namespace of node I.
node_ns() { echo "${LAN_ID}-n$1"; }

# copy_start NAME NODE [extra ini lines...]: a copy with user NAME on node NODE,
# on a desktop of its own: an X11 session, or with DESK_SESSION=wayland set for
# the call a Wayland one (see desk.sh). Returns once the copy runs; wait_ready
# (X11) or wait_shown waits for its window. copy_prepare makes the directory and
# the desktop, copy_run then starts the program, for a test that puts something
# on the desktop first.
copy_start() {
    copy_prepare "$@"
    copy_run "$1"
}

copy_prepare() {
    local name=$1 node=$2
    shift 2
    local dir="$LAN_DIR/$name"
    mkdir -p "$dir" || exit 1
    cp "$VOSTEL_BIN" "$dir/vostel" || exit 1
    {
        printf '[Main]\nUserName=%s\ncx=500\ncy=300\n' "$name"
        printf '[Hosts]\nHosts=1\nHost0=198.18.0.255\n'
        printf '[Settings]\nIntervalBroadcast=0\nInsertTime=0\nEnableLog=1\n'
        printf 'EnableMonitor=0\nClearInput=1\n'
        local line
        for line in "$@"; do printf '%s\n' "$line"; done
    } >"$dir/vostel.ini"
    COPY_DIR[$name]=$dir
    COPY_NODE[$name]=$node
    COPY_SESSION[$name]=${DESK_SESSION:-x11}
    desk_start "$name" || exit 1
}

copy_run() {
    local name=$1 dir=${COPY_DIR[$1]} node=${COPY_NODE[$1]}
    local -a desk_env platform=(-u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb)
    mapfile -t desk_env <"$dir/env"
    [[ ${COPY_SESSION[$name]} == wayland ]] && platform=(-u DISPLAY QT_QPA_PLATFORM=wayland)
    (
        cd "$dir" &&
            exec ip netns exec "$(node_ns "$node")" env "${platform[@]}" "${desk_env[@]}" \
                "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}log_path=$dir/sanitizer" \
                "UBSAN_OPTIONS=${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}log_path=$dir/sanitizer" \
                QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$dir/vostel"
    ) >"$dir/stdout" 2>"$dir/stderr" &
    COPY_PID[$name]=$!
}

# desk_start NAME: the copy's desktop (desk.sh) in its own process group, in the
# copy's namespace; returns once its reader is listening.
desk_start() {
    local name=$1 dir=${COPY_DIR[$1]} node=${COPY_NODE[$1]}
    (exec setsid ip netns exec "$(node_ns "$node")" dbus-run-session -- \
        bash "$E2E_DIR/desk.sh" "$dir" "${COPY_SESSION[$name]}") >"$dir/desk.out" 2>"$dir/desk.err" &
    DESK_PID[$name]=$!
    local deadline=$((SECONDS + 60))
    until [[ -e $dir/reader.ready ]]; do
        if ! kill -0 "${DESK_PID[$name]}" 2>/dev/null || ((SECONDS >= deadline)); then
            echo "the desktop of $name did not come up:" >&2
            local log
            for log in desk.err xvfb.log openbox.log weston.log atspi.log reader.log; do
                [[ -s $dir/$log ]] && { echo "-- $log" && cat "$dir/$log"; } >&2
            done
            return 1
        fi
        sleep 0.05
    done
}

copy_log() { cat "${COPY_DIR[$1]}/vostel.log" 2>/dev/null; }
copy_alive() { kill -0 "${COPY_PID[$1]}" 2>/dev/null; }

# copy_stop NAME [SIGNAL]: ends a copy and waits for it; its desktop stays.
copy_stop() {
    kill "-${2:-KILL}" "${COPY_PID[$1]}" 2>/dev/null
    wait "${COPY_PID[$1]}" 2>/dev/null
    unset "COPY_PID[$1]"
}

# ask NAME COMMAND...: a question to the copy's reader (see reader.py); prints
# the answer's data, fails on an error answer or when none comes in time.
ask() {
    local name=$1
    shift
    local dir=${COPY_DIR[$name]}
    local id="${EPOCHREALTIME/[.,]/}-$BASHPID-$RANDOM" fd
    # Opened for reading too, so that a reader that has gone cannot block us.
    exec {fd}<>"$dir/reader.in" || return 1
    printf '%s %s\n' "$id" "$*" >&"$fd"
    exec {fd}>&-
    local out="$dir/answers/$id" deadline=$((SECONDS + 20))
    while [[ ! -f $out ]]; do
        if ((SECONDS >= deadline)); then
            echo "no answer from the reader of $name to: $*" >&2
            return 1
        fi
        sleep 0.02
    done
    local head
    head=$(head -n 1 "$out")
    tail -n +2 "$out"
    rm -f "$out"
    if [[ $head != ok ]]; then
        echo "reader of $name: $head" >&2
        return 1
    fi
}

# x_do NAME ARGS...: xdotool on the copy's X server, from the copy's namespace.
x_do() {
    local name=$1
    shift
    ip netns exec "$(node_ns "${COPY_NODE[$name]}")" \
        env DISPLAY=":$(tr -dc 0-9 <"${COPY_DIR[$name]}/display")" xdotool "$@"
}

# point_at NAME WHAT [PLACE]: prints the screen point of a control (box) or a
# roster row (rowbox), read from the accessibility bus: its middle, or with
# PLACE "end" near its right edge.
point_at() {
    local name=$1 what=$2 place=${3:-middle} x y w h
    read -r x y w h < <(ask "$name" $what) || return 1
    [[ -n $h ]] || return 1
    if [[ $place == end ]]; then
        echo "$((x + w - 4)) $((y + h / 2))"
    else
        echo "$((x + w / 2)) $((y + h / 2))"
    fi
}

# click NAME CONTROL [BUTTON]: a click in the middle of a control.
click() {
    local at
    at=$(point_at "$1" "box $2") || return 1
    x_do "$1" mousemove $at click "${3:-1}"
}

# type_line NAME TEXT: the user clicks at the end of the input line and types.
type_line() {
    local at
    at=$(point_at "$1" "box Message" end) || return 1
    x_do "$1" mousemove $at click 1 && x_do "$1" type --delay 8 -- "$2"
}

# press NAME KEYS...: keys as xdotool names them (Return, ctrl+Return, alt+s, Up).
press() {
    local name=$1
    shift
    x_do "$name" key --delay 30 "$@"
}

# menu NAME KEYS...: opens the window's menu with a right click on the user list
# (the pane has an edit menu of its own) and picks an item by its access keys
# ("r" refreshes; "s d" is Status, DND).
menu() {
    local name=$1
    shift
    click "$name" Users 3 || return 1
    press "$name" "$@"
}

# select_rows NAME ROW...: the user selects exactly these roster rows with the
# mouse: a click on the first, Ctrl+click on the others; with no rows, Ctrl+click
# takes the selected ones off.
select_rows() {
    local name=$1
    shift
    local row at first=1
    if (($# == 0)); then
        while IFS=$'\t' read -r row selected; do
            [[ $selected == 1 ]] || continue
            at=$(point_at "$name" "rowbox $row") || return 1
            x_do "$name" mousemove $at keydown ctrl click 1 keyup ctrl || return 1
        done < <(ask "$name" roster)
    fi
    for row in "$@"; do
        at=$(point_at "$name" "rowbox $row") || return 1
        if ((first)); then
            x_do "$name" mousemove $at click 1 || return 1
            first=0
        else
            x_do "$name" mousemove $at keydown ctrl click 1 keyup ctrl || return 1
        fi
    done
    local want got
    want=$(printf '%s\n' "$@" | sed '/^$/d' | sort)
    wait_until 5 eval '[[ $(selected_rows "$name") == "$want" ]]'
}

# selected_rows NAME: the selected roster rows, sorted.
selected_rows() { ask "$1" roster | awk -F'\t' '$2 == 1 { print $1 }' | sort; }

# pane_lines NAME: the pane's lines as a screen reader reads them, newest first.
pane_lines() { ask "$1" pane; }

# heard NAME KIND TEXT: the copy's pane announced this event (see reader.py:
# insert or delete with the text, line feeds written as \n; selection).
heard() { grep -qxF -- "$2${3+$'\t'$3}" "${COPY_DIR[$1]}/pane-events" 2>/dev/null; }

# input_text NAME: the text of the input line.
input_text() { ask "$1" input; }

# window_list NAME: the copy's windows on screen: role, title, label texts.
window_list() { ask "$1" windows; }

# copy_still_running NAME: false, with what the copy wrote, once it has ended.
copy_still_running() {
    copy_alive "$1" && return 0
    echo "copy $1 ended early:" >&2
    cat "${COPY_DIR[$1]}/stderr" >&2
    return 1
}

# wait_shown NAME: until the copy's main window is on the accessibility bus and
# showing; for a session without a keyboard, where wait_ready cannot be used.
wait_shown() {
    local name=$1 deadline=$((SECONDS + 40))
    while ((SECONDS < deadline)); do
        copy_still_running "$name" || return 1
        [[ -n $(window_list "$name" 2>/dev/null) ]] && ask "$name" box Users >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "copy $name did not come up; windows:" >&2
    window_list "$name" >&2
    return 1
}

# peer_start NAME NODE: a user NAME on node NODE that is no copy of the program
# but speaks its datagrams (udp_peer.py): it answers queries and keeps what it
# gets in its directory's "heard". Returns once it listens.
peer_start() {
    local name=$1 node=$2 dir="$LAN_DIR/peer-$1"
    mkdir -p "$dir" || exit 1
    ip netns exec "$(node_ns "$node")" /usr/bin/python3 "$E2E_DIR/udp_peer.py" listen "$dir" "$name" \
        >"$dir/stdout" 2>"$dir/stderr" &
    LAN_PIDS+=($!)
    COPY_NODE[$name]=$node
    wait_until 5 test -e "$dir/peer.ready" || {
        echo "FAIL: the peer $name did not start: $(cat "$dir/stderr")" >&2
        exit 1
    }
}

# peer_heard NAME: what the peer got, one datagram a line: source, tab, text
# (see udp_peer.py).
peer_heard() { cat "$LAN_DIR/peer-$1/heard" 2>/dev/null; }

# udp_ask NODE ADDRESS TEXT: sends a datagram from node NODE and prints the
# answer; udp_send NODE ADDRESS TEXT only sends. TEXT goes out with a NUL.
udp_ask() { ip netns exec "$(node_ns "$1")" /usr/bin/python3 "$E2E_DIR/udp_peer.py" ask "$2" "$3"; }
udp_send() { ip netns exec "$(node_ns "$1")" /usr/bin/python3 "$E2E_DIR/udp_peer.py" send "$2" "$3"; }

# wait_ready NAME: until the copy's main window is up and has the keyboard.
wait_ready() {
    local name=$1 deadline=$((SECONDS + 40))
    while ((SECONDS < deadline)); do
        copy_still_running "$name" || return 1
        if [[ $(ask "$name" focus 2>/dev/null) == Message ]]; then
            return 0
        fi
        sleep 0.1
    done
    echo "copy $name did not come up; focus on '$(ask "$name" focus 2>&1)', windows:" >&2
    window_list "$name" >&2
    return 1
}

# roster_rows NAME: the row texts of the copy's roster, one a line.
roster_rows() { ask "$1" roster | cut -f1; }

# wait_until SECONDS COMMAND...: polls until the command succeeds.
wait_until() {
    local limit=$1
    shift
    local deadline=$((SECONDS + limit))
    until "$@"; do
        ((SECONDS >= deadline)) && return 1
        sleep 0.1
    done
}

# Does the roster of NAME hold exactly these users (in any order), and no other?
roster_is() {
    local name=$1
    shift
    local want got
    want=$(printf '%s\n' "$@" | sort)
    got=$(roster_rows "$name" | grep -v -e '^--- Online ---$' -e '^--- Offline ---$' | sort)
    [[ $want == "$got" ]]
}

# log_has NAME LINE: the copy's log holds this exact line.
log_has() { copy_log "$1" | grep -qxF -- "$2"; }

# refresh_all NAMES...: one "&Refresh Userlist" from the menu of each copy.
refresh_all() {
    local name
    for name in "$@"; do menu "$name" r || return 1; done
}

# lan_three: three copies ana, bo, cy on nodes 1 to 3 that list each other.
lan_three() {
    lan_up 3
    copy_start ana 1
    copy_start bo 2
    copy_start cy 3
    local name
    for name in ana bo cy; do wait_ready "$name" || exit 1; done
    refresh_all ana bo cy || exit 1
    wait_until 10 roster_is ana bo cy && wait_until 10 roster_is bo ana cy &&
        wait_until 10 roster_is cy ana bo || {
        echo "FAIL: the three copies did not find each other" >&2
        for name in ana bo cy; do
            echo "$name:" >&2
            roster_rows "$name" >&2
        done
        exit 1
    }
}
