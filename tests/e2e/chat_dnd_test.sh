#!/usr/bin/env bash
# A copy switched to DND is listed under "--- Offline ---" by the others after
# their next refresh, stays there, and logs nothing of what it receives.
source "$(dirname "$0")/lan.sh"

lan_three

ctl cy trigger StatusDND >/dev/null
grep -qx 'Status=2' <<<"$(ctl cy state)" || fail "cy is not in DND"

# After a refresh ana lists cy in the second group, with status 2.
offline_of() { ctl "$1" roster | sed -n '/^--- Offline ---\t/,$p' | sed 1d; }
cy_offline() { offline_of "$1" | grep -q $'^cy\t198.18.0.3\t2\t'; }
for name in ana bo; do
    ctl "$name" trigger RefreshUserlist1 >/dev/null
    if wait_until 5 cy_offline "$name"; then
        pass "$name lists cy under --- Offline ---"
    else
        fail "$name does not list cy as offline:"$'\n'"$(ctl "$name" roster)"
    fi
done
log_has ana "(cy): has connected" || fail "the move to the second group was not announced"

before=$(copy_log cy | wc -l)
ctl ana type Edit1 are you there >/dev/null
ctl ana key Edit1 Return >/dev/null
ctl bo select cy >/dev/null
ctl bo type Edit1 just for cy >/dev/null
ctl bo click Button2 >/dev/null
wait_until 5 log_has bo "(ana): are you there" || fail "bo did not get ana's line"
log_has ana "(ana): are you there" || fail "ana did not log its own line"
log_has bo "(bo)(cy): just for cy" || fail "bo did not log its line to cy"
sleep 1
after=$(copy_log cy | wc -l)
if ((after == before)); then pass "cy in DND logged nothing"; else
    fail "cy logged in DND:"$'\n'"$(copy_log cy | tail -n $((after - before)))"
fi
if ctl cy pane | grep -q -e "are you there" -e "just for cy"; then fail "cy shows a message in DND"; fi

# Still answering queries in DND: still listed after the next refreshes.
for round in 1 2; do
    ctl ana trigger RefreshUserlist1 >/dev/null
    sleep 0.5
done
cy_offline ana && pass "cy still listed as offline after more refreshes" || fail "cy left ana's roster"

finish
