#!/usr/bin/env bash
# The window as a screen reader meets it: every control is named; the message
# pane is one read-only text whose lines, newest first, can be read, selected
# and copied, and whose new lines are announced as inserted text; and the roster,
# the input line and the send buttons work through the accessibility bus alone.
source "$(dirname "$0")/lan.sh"

lan_up 2
copy_start ana 1
copy_start bo 2
wait_ready ana && wait_ready bo || exit 1
refresh_all ana bo || exit 1
wait_until 10 roster_is ana bo && wait_until 10 roster_is bo ana || {
    echo "FAIL: the two copies did not find each other" >&2
    exit 1
}

# Names, roles and the states that tell a reader what it may do with a text.
controls=$(ask ana controls)
before=$LAN_FAILURES
for want in $'list\tUsers\tfocusable' $'list item\tbo\tfocusable' \
    $'text\tMessages\tread-only multi-line focusable' $'text\tMessage\teditable focusable' \
    $'push button\tSend to all\tfocusable' $'push button\tSend to selected users\tfocusable'; do
    grep -qxF "$want" <<<"$controls" || fail "no control '${want//$'\t'/ | }'"
done
((LAN_FAILURES == before)) && pass "the roster, its rows, the pane, the input line and the buttons are named"

# Through the bus alone: select bo in the roster, put a text into the input line
# and press "Send to selected users".
ask ana select bo >/dev/null || fail "the roster refused the selection"
[[ $(selected_rows ana) == bo ]] || fail "the roster's selection is '$(selected_rows ana)', not bo"
ask ana settext Message "by the bus" >/dev/null || fail "the input line refused the text"
[[ $(input_text ana) == "by the bus" ]] || fail "the input line holds '$(input_text ana)'"
ask ana press "Send to selected users" >/dev/null || fail "the button refused the press"
if wait_until 5 log_has bo "(ana)(bo): by the bus"; then
    pass "select, type and press through the bus send a line to bo"
else
    fail "bo did not log the line sent through the bus"
fi
wait_until 3 eval '[[ -z $(input_text ana) ]]' || fail "the input line was not emptied after the send"

# The incoming line on bo: on top of the pane's text, announced as inserted text,
# and a line of its own at the reader's line boundaries.
wait_until 3 eval '[[ $(pane_lines bo | head -n 1) == "(ana)(bo): by the bus" ]]' ||
    fail "bo's pane reads '$(pane_lines bo | head -n 1)' on top"
heard bo insert '(ana)(bo): by the bus\n' ||
    fail "bo's pane did not announce the line:"$'\n'"$(cat "${COPY_DIR[bo]}/pane-events")"
[[ $(ask bo paneline 0) == "(ana)(bo): by the bus" ]] || fail "line 0 reads '$(ask bo paneline 0)'"
[[ $(ask bo paneline 1) == "(ana): has connected" ]] || fail "line 1 reads '$(ask bo paneline 1)'"
((LAN_FAILURES == 0)) && pass "bo's pane reads the incoming line on top and announced it"

# A selection made through the bus is the pane's own: the user copies it with
# Ctrl+C and pastes it into the input line.
ask bo paneselect 1 4 >/dev/null || fail "the pane refused a selection"
[[ $(ask bo paneselection) == $'1\t4\tana' ]] || fail "the selection reads '$(ask bo paneselection)'"
ask bo setfocus Messages >/dev/null
wait_until 3 eval '[[ $(ask bo focus) == Messages ]]' || fail "the pane did not take the focus: $(ask bo focus)"
press bo ctrl+c
type_line bo ""
press bo ctrl+v
wait_until 3 eval '[[ $(input_text bo) == ana ]]' && pass "a selection made through the bus is copied and pasted" ||
    fail "after copy and paste the input line holds '$(input_text bo)'"
press bo ctrl+a BackSpace

# A selection the user drags with the mouse is announced and is what the reader
# finds selected.
rm -f "${COPY_DIR[bo]}/pane-events"
read -r x y w h < <(ask bo box Messages)
x_do bo mousemove $((x + 3)) $((y + 6)) mousedown 1 mousemove $((x + 60)) $((y + 6)) \
    mousemove $((x + 80)) $((y + 8)) mouseup 1
IFS=$'\t' read -r start end selected < <(ask bo paneselection)
if [[ $start == 0 && -n $selected && "(ana)(bo): by the bus" == "$selected"* ]]; then
    pass "a dragged selection reads '$selected' through the bus"
else
    fail "after the drag the selection is '$start' '$end' '$selected'"
fi
wait_until 3 heard bo selection || fail "the dragged selection was not announced"

# "&Clear Messages" empties the text, announced as the whole text removed; the
# next line is then the whole text.
before=$(pane_lines bo | sed -z 's/\n$//; s/\n/\\n/g')
menu bo c
wait_until 3 eval '[[ -z $(pane_lines bo) ]]' || fail "the pane still reads: $(pane_lines bo)"
wait_until 3 heard bo delete "$before" || fail "the clear was not announced as '$before' removed"
type_line ana "after the clear"
press ana Return
wait_until 5 eval '[[ $(pane_lines bo) == "(ana): after the clear" ]]' ||
    fail "after the clear bo's pane reads: $(pane_lines bo)"
wait_until 3 heard bo insert "(ana): after the clear" ||
    fail "the line after the clear was not announced:"$'\n'"$(cat "${COPY_DIR[bo]}/pane-events")"
((LAN_FAILURES == 0)) && pass "after a clear the next line is the pane's whole text"

finish
