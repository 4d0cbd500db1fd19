#!/usr/bin/env bash
# "&SendTo" reaches only the selected users: the sender shows the one recipient's
# name (or "*" for several), and each receiver shows its own name as addressee.
source "$(dirname "$0")/lan.sh"

lan_three

select_rows ana bo || fail "ana could not select bo"
type_line ana psst
click ana "Send to selected users"
if wait_until 5 log_has bo "(ana)(bo): psst"; then
    pass "bo logged '(ana)(bo): psst'"
else
    fail "bo did not log the line; its log:"$'\n'"$(copy_log bo)"
fi
log_has ana "(ana)(bo): psst" || fail "the sender's line does not name bo"
sleep 1
if copy_log cy | grep -q psst; then fail "cy received a line meant for bo"; else pass "cy got nothing"; fi

# Two selected users, sent with Ctrl+Enter: a star at the sender, each
# receiver's own name at the receivers.
select_rows ana bo cy || fail "ana could not select bo and cy"
type_line ana "both of you"
press ana ctrl+Return
wait_until 5 log_has bo "(ana)(bo): both of you" || fail "bo did not log '(ana)(bo): both of you'"
wait_until 5 log_has cy "(ana)(cy): both of you" || fail "cy did not log '(ana)(cy): both of you'"
log_has ana "(ana)(*): both of you" || fail "the sender's line does not show '*'"
[[ $(pane_lines cy | head -n 1) == "(ana)(cy): both of you" ]] || fail "cy's pane does not show its own name"

# Nothing selected: the box "No selected users", nothing sent, the text stays.
select_rows ana || fail "ana could not clear the selection"
type_line ana nobody
click ana "Send to selected users"
box_up() { window_list ana | grep -qF "No selected users"; }
if wait_until 5 box_up; then
    pass "'No selected users' is shown"
else
    fail "no 'No selected users' box; windows:"$'\n'"$(window_list ana)"
fi
press ana Return
wait_until 5 eval '! box_up' || fail "the box did not close on Enter"
[[ $(input_text ana) == nobody ]] || fail "the text did not stay in the input line: '$(input_text ana)'"
sleep 0.5
for name in bo cy; do
    if copy_log "$name" | grep -q nobody; then fail "$name received a line without a selection"; fi
done

finish
