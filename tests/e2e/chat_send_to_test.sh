#!/usr/bin/env bash
# "&SendTo" reaches only the selected users: the sender shows the one recipient's
# name (or "*" for several), and each receiver shows its own name as addressee.
source "$(dirname "$0")/lan.sh"

lan_three

ctl ana select bo >/dev/null
ctl ana type Edit1 psst >/dev/null
ctl ana click Button2 >/dev/null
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
ctl ana select bo cy >/dev/null
ctl ana type Edit1 both of you >/dev/null
ctl ana key Edit1 Ctrl+Return >/dev/null
wait_until 5 log_has bo "(ana)(bo): both of you" || fail "bo did not log '(ana)(bo): both of you'"
wait_until 5 log_has cy "(ana)(cy): both of you" || fail "cy did not log '(ana)(cy): both of you'"
log_has ana "(ana)(*): both of you" || fail "the sender's line does not show '*'"

# Nothing selected: the box "No selected users", nothing sent, the text stays.
ctl ana select >/dev/null
ctl ana type Edit1 nobody >/dev/null
seq=$(ctl_send ana click Button2)
if wait_until 5 eval 'ctl ana windows | grep -q "No selected users"'; then
    pass "'No selected users' is shown"
else
    fail "no 'No selected users' box"
fi
ctl ana dismiss >/dev/null
ctl_wait ana "$seq" >/dev/null || fail "the click did not finish after the box"
grep -qx 'Input=nobody' <<<"$(ctl ana state)" || fail "the text did not stay in the input line"
sleep 0.5
for name in bo cy; do
    if copy_log "$name" | grep -q nobody; then fail "$name received a line without a selection"; fi
done

finish
