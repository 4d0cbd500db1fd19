#!/usr/bin/env bash
# A copy in a Wayland session: under the weston compositor (headless backend) on
# Qt's Wayland platform, with the tray icon on, the pop-up on messages to all and
# stay-on-top asked for, on a desktop whose panel shows tray icons over D-Bus
# (sni_watcher.py). Its window is mapped by the compositor and read through the
# accessibility bus; its tray icon is registered with the panel; it answers a
# query, shows a message on top of its pane and logs it, and sends a line put
# into its input line and sent through the bus alone, as the compositor has no
# keyboard to type with. What Wayland leaves to the compositor is checked as a
# user meets it: a window that comes later goes over the stay-on-top window, and
# the pop-up cannot raise the window above it. The partner is bob on node 2, a
# peer that speaks the datagrams itself (udp_peer.py), so nothing of X is
# involved.
source "$(dirname "$0")/lan.sh"

for tool in weston weston-info weston-debug weston-flower; do
    command -v "$tool" >/dev/null || {
        echo "FAIL: $tool is missing (package weston, see scripts/deps.sh)" >&2
        exit 1
    }
done
compgen -G "/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so" >/dev/null || {
    echo "FAIL: Qt's Wayland platform is missing (package qt6-wayland)" >&2
    exit 1
}

lan_up 2
peer_start bob 2
DESK_SESSION=wayland copy_prepare ana 1 PopUp=2 OnTop=1
sed -i 's/^EnableMonitor=0$/EnableMonitor=1/' "${COPY_DIR[ana]}/vostel.ini"
# on_desk COMMAND...: runs a command on ana's desktop (its namespace, its session
# bus, its compositor).
on_desk() {
    local -a desk_env
    mapfile -t desk_env <"${COPY_DIR[ana]}/env"
    ip netns exec "$(node_ns 1)" env "${desk_env[@]}" "$@"
}
on_desk /usr/bin/python3 "$E2E_DIR/sni_watcher.py" "${COPY_DIR[ana]}" 2>"${COPY_DIR[ana]}/watcher.log" &
LAN_PIDS+=($!)
wait_until 5 test -e "${COPY_DIR[ana]}/watcher.ready" || {
    echo "FAIL: the tray watcher did not start: $(cat "${COPY_DIR[ana]}/watcher.log")" >&2
    exit 1
}
copy_run ana
wait_shown ana || exit 1

# The compositor has the window: an xdg toplevel of the program's process whose
# title is the caption.
caption=$(ask ana caption)
scene() { on_desk timeout 3 weston-debug scene-graph 2>/dev/null; }
# The desktop's windows, topmost first: app id, tab, title.
windows() { scene | sed -n "s/.*top-level window '\(.*\)' of \(.*\), 0x.*/\2\t\1/p"; }
mapped() { scene | grep -F "PID ${COPY_PID[ana]}," | grep -qF "top-level window '$caption' of vostel"; }
other_on_top() { [[ $(windows | head -n 1) == org.freedesktop.weston.flower$'\t'* ]]; }
if [[ -n $caption ]] && wait_until 10 mapped; then
    pass "weston maps the window '$caption'"
else
    fail "weston's scene graph has no window '$caption' of the program:"$'\n'"$(scene)"
fi
if ! grep -q '^WAYLAND_DISPLAY=' "${COPY_DIR[ana]}/env" || grep -q '^DISPLAY=' "${COPY_DIR[ana]}/env"; then
    fail "the session is not Wayland alone"
fi

# The tray icon is offered to the panel over D-Bus.
if wait_until 5 test -s "${COPY_DIR[ana]}/items"; then
    pass "the tray icon is registered with the panel: $(head -n 1 "${COPY_DIR[ana]}/items")"
else
    fail "no tray icon was registered; the copy's output:"$'\n'"$(cat "${COPY_DIR[ana]}/stderr")"
fi

# Another program's window comes later and is on top, stay-on-top or not.
on_desk weston-flower >/dev/null 2>&1 &
LAN_PIDS+=($!)
wait_until 10 other_on_top ||
    fail "the other window is not on top:"$'\n'"$(windows)"

# The first refresh at start found bob.
wait_until 10 roster_is ana bob && pass "the roster lists bob" ||
    fail "the roster reads: $(roster_rows ana | tr '\n' ' ')"

# A query from a third address is answered with ana's user id, Online.
answer=$(udp_ask 2 198.18.0.1 QueryUserId)
if [[ $answer == 'SendUserId\nana\n'*'\n0\n'* ]]; then
    pass "a query is answered: $answer"
else
    fail "the query got '$answer'"
fi

# A message to all from bob: on top of the pane, announced, and in the log; the
# pop-up it asks for leaves the copy running.
udp_send 2 198.18.0.1 $'SendUserMsg\nbob\nhello from the LAN'
if wait_until 5 log_has ana "(bob): hello from the LAN"; then
    pass "the message is logged"
else
    fail "the message is not in the log:"$'\n'"$(copy_log ana)"
fi
wait_until 3 eval '[[ $(pane_lines ana | head -n 1) == "(bob): hello from the LAN" ]]' &&
    pass "the pane reads the message on top" || fail "the pane reads '$(pane_lines ana | head -n 1)' on top"
heard ana insert '(bob): hello from the LAN\n' || fail "the pane did not announce the message"
# The pop-up ran with the message; the compositor leaves the window where it was.
sleep 0.5
copy_alive ana || fail "the copy ended after the message"
if other_on_top; then
    pass "the pop-up leaves the other window on top"
else
    fail "after the pop-up the windows are:"$'\n'"$(windows)"
fi

# A line put into the input line and sent through the bus reaches bob.
ask ana settext Message "sent under Wayland" >/dev/null || fail "the input line refused the text"
ask ana press "Send to all" >/dev/null || fail "the button refused the press"
bob_got() { peer_heard bob | grep -qxF -- "$1"; }
if wait_until 5 bob_got $'198.18.0.1\tSendUserMsg\\nana\\nsent under Wayland'; then
    pass "bob gets the line sent through the bus"
else
    fail "bob did not get the line; bob heard:"$'\n'"$(peer_heard bob)"
fi
log_has ana "(ana): sent under Wayland" || fail "the sender did not log its own line"
wait_until 3 eval '[[ -z $(input_text ana) ]]' || fail "the input line was not emptied"

# Nothing went wrong on the way: no crash, no X connection tried.
copy_alive ana || fail "the copy ended"
if grep -qiE 'xcb|could not connect to display' "${COPY_DIR[ana]}/stderr"; then
    fail "the copy tried X:"$'\n'"$(cat "${COPY_DIR[ana]}/stderr")"
fi

finish
