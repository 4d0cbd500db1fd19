#!/usr/bin/env bash
# A copy switched to DND is listed under "--- Offline ---" by the others after
# their next refresh, stays there, and shows and logs nothing it receives.
source "$(dirname "$0")/lan.sh"

lan_three

menu cy s d
wait_until 3 eval '[[ $(ask cy caption) == "Vostel v1.6. User: cy (DND)" ]]' ||
    fail "cy is not in DND: its caption is '$(ask cy caption)'"

# After a refresh ana and bo list cy in the second group.
offline_of() { roster_rows "$1" | sed -n '/^--- Offline ---$/,$p' | sed 1d; }
cy_offline() { offline_of "$1" | grep -qx cy; }
for name in ana bo; do
    menu "$name" r
    if wait_until 5 cy_offline "$name"; then
        pass "$name lists cy under --- Offline ---"
    else
        fail "$name does not list cy as offline:"$'\n'"$(roster_rows "$name")"
    fi
done
log_has ana "(cy): has connected" || fail "the move to the second group was not announced"

before=$(copy_log cy | wc -l)
pane_before=$(pane_lines cy)
type_line ana "are you there"
press ana Return
select_rows bo cy || fail "bo could not select cy"
type_line bo "just for cy"
click bo "Send to selected users"
wait_until 5 log_has bo "(ana): are you there" || fail "bo did not get ana's line"
log_has ana "(ana): are you there" || fail "ana did not log its own line"
wait_until 5 log_has bo "(bo)(cy): just for cy" || fail "bo did not log its line to cy"
sleep 1
after=$(copy_log cy | wc -l)
if ((after == before)); then pass "cy in DND logged nothing"; else
    fail "cy logged in DND:"$'\n'"$(copy_log cy | tail -n $((after - before)))"
fi
[[ $(pane_lines cy) == "$pane_before" ]] || fail "cy's pane changed in DND:"$'\n'"$(pane_lines cy)"

# Still answering queries in DND: still listed after the next refreshes.
for round in 1 2; do
    menu ana r
    sleep 0.5
done
cy_offline ana && pass "cy still listed as offline after more refreshes" || fail "cy left ana's roster"

finish
