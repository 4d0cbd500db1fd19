#!/usr/bin/env bash
# A simulated LAN for the end-to-end tests, sourced by tests/e2e/*_test.sh.
#
# lan_up N makes N network namespaces, each with one interface 198.18.0.<i>/24
# (broadcast 198.18.0.255) plugged into a bridge that lives in a namespace of its
# own, so the machine's own network is never touched. Every copy of the program
# runs in a namespace from its own directory (a hard copy of the binary, so that
# the program finds its vostel.ini next to itself), with logging on, on the
# offscreen platform, and with the test control channel (src/ui/TestControl.h)
# in <dir>/control. Everything is removed on exit, whatever happens.
#
# Needs root (or the rights to make namespaces) and iproute2. When namespaces
# cannot be made the test says so and fails.

set -uo pipefail

VOSTEL_BIN=$(readlink -f "${1:?usage: $0 <path of vostel>}")
LAN_ID="vt$$"
LAN_HUB="${LAN_ID}-hub"
LAN_DIR=$(mktemp -d "${TMPDIR:-/tmp}/vostel-e2e.XXXXXX")
LAN_NODES=()
declare -A COPY_PID=() COPY_DIR=() COPY_NODE=()
declare -i LAN_FAILURES=0

lan_cleanup() {
    local name
    for name in "${!COPY_PID[@]}"; do
        kill -KILL "${COPY_PID[$name]}" 2>/dev/null
        wait "${COPY_PID[$name]}" 2>/dev/null
    done
    for ns in "${LAN_NODES[@]}" "$LAN_HUB"; do
        ip netns del "$ns" 2>/dev/null
    done
    rm -rf "$LAN_DIR"
}
trap lan_cleanup EXIT
trap 'exit 130' INT TERM

fail() {
    echo "FAIL: $*" >&2
    LAN_FAILURES+=1
}

pass() { echo "ok: $*"; }

finish() {
    if ((LAN_FAILURES > 0)); then
        echo "$LAN_FAILURES check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
    exit 0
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

# copy_start NAME NODE [extra ini lines...]: a copy with user NAME on node NODE.
copy_start() {
    local name=$1 node=$2
    shift 2
    local dir="$LAN_DIR/$name"
    mkdir -p "$dir/control" || exit 1
    cp "$VOSTEL_BIN" "$dir/vostel" || exit 1
    {
        printf '[Main]\nUserName=%s\ncx=500\ncy=300\n' "$name"
        printf '[Hosts]\nHosts=1\nHost0=198.18.0.255\n'
        printf '[Settings]\nIntervalBroadcast=0\nInsertTime=0\nEnableLog=1\n'
        printf 'EnableMonitor=0\nClearInput=1\n'
        local line
        for line in "$@"; do printf '%s\n' "$line"; done
    } >"$dir/vostel.ini"
    (
        cd "$dir" &&
            exec ip netns exec "$(node_ns "$node")" env QT_QPA_PLATFORM=offscreen \
                VOSTEL_TEST_CONTROL="$dir/control" XDG_RUNTIME_DIR="$dir" "$dir/vostel"
    ) >"$dir/stdout" 2>"$dir/stderr" &
    COPY_PID[$name]=$!
    COPY_DIR[$name]=$dir
    COPY_NODE[$name]=$node
}

copy_log() { cat "${COPY_DIR[$1]}/vostel.log" 2>/dev/null; }
copy_alive() { kill -0 "${COPY_PID[$1]}" 2>/dev/null; }

# copy_stop NAME [SIGNAL]: ends a copy and waits for it.
copy_stop() {
    kill "-${2:-KILL}" "${COPY_PID[$1]}" 2>/dev/null
    wait "${COPY_PID[$1]}" 2>/dev/null
    unset "COPY_PID[$1]"
}

# ctl_send NAME COMMAND...: drops a command, prints its sequence number. The
# number is the time in microseconds, so commands are served in the order sent,
# also from subshells.
ctl_send() {
    local name=$1
    shift
    local seq="${EPOCHREALTIME/[.,]/}-$BASHPID"
    local dir="${COPY_DIR[$name]}/control"
    printf '%s\n' "$*" >"$dir/$seq.tmp" && mv "$dir/$seq.tmp" "$dir/$seq.cmd"
    echo "$seq"
}

# ctl_wait NAME SEQ [SECONDS]: prints the answer's data; fails on an error answer
# or when none comes in time.
ctl_wait() {
    local name=$1 seq=$2 limit=${3:-10}
    local out="${COPY_DIR[$name]}/control/$seq.out"
    local deadline=$((SECONDS + limit))
    while [[ ! -f $out ]]; do
        if ((SECONDS >= deadline)); then
            echo "no answer from $name to command $seq" >&2
            return 1
        fi
        sleep 0.05
    done
    local head
    head=$(head -n 1 "$out")
    tail -n +2 "$out"
    rm -f "$out"
    if [[ $head != ok ]]; then
        echo "$name answered: $head" >&2
        return 1
    fi
}

# ctl NAME COMMAND...: a command and its answer.
ctl() {
    local name=$1
    shift
    local seq
    seq=$(ctl_send "$name" "$@")
    ctl_wait "$name" "$seq"
}

# wait_ready NAME: until the copy's channel answers and its window is up.
wait_ready() {
    local name=$1 deadline=$((SECONDS + 20))
    while ((SECONDS < deadline)); do
        if ! copy_alive "$name"; then
            echo "copy $name ended early:" >&2
            cat "${COPY_DIR[$name]}/stderr" >&2
            return 1
        fi
        if ctl "$name" windows 2>/dev/null | grep -q $'^TMainForm\tMainForm'; then
            return 0
        fi
        sleep 0.1
    done
    echo "copy $name did not come up" >&2
    return 1
}

# roster_rows NAME: the row texts of the copy's roster, one a line.
roster_rows() { ctl "$1" roster | cut -f1; }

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

# refresh_all NAMES...: one "&Refresh Userlist" on each copy.
refresh_all() {
    local name
    for name in "$@"; do ctl "$name" trigger RefreshUserlist1 >/dev/null || return 1; done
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
