#!/usr/bin/env bash
# A copy that stops is announced "has disconnected" at the fifth refresh after
# the last refresh it answered as an already listed user (refresh k confirms
# it, refreshes k+1 to k+4 keep it, refresh k+5 drops it); the others stay.
source "$(dirname "$0")/lan.sh"

lan_three

count() { ctl ana state | sed -n 's/^RefreshCount=//p'; }
last_seen() { ctl ana roster | awk -F'\t' -v u="$1" '$1 == u { print $4 }'; }

k=$(count)
ctl ana trigger RefreshUserlist1 >/dev/null
want=$((k + 2))
confirmed() { [[ $(last_seen cy) == "$want" ]]; }
wait_until 5 confirmed || fail "cy's answer to refresh $k did not confirm it (last seen $(last_seen cy), want $want)"

copy_stop cy
gone_line="(cy): has disconnected"
for ((r = k + 1; r <= k + 4; r++)); do
    [[ $(count) == "$r" ]] || fail "refresh number is $(count), expected $r"
    ctl ana trigger RefreshUserlist1 >/dev/null
    sleep 0.3
    if log_has ana "$gone_line"; then fail "cy dropped already at refresh $r"; fi
done
ctl ana trigger RefreshUserlist1 >/dev/null  # refresh k + 5
if log_has ana "$gone_line"; then
    pass "cy announced 'has disconnected' at refresh k+5 ($((k + 5)))"
else
    fail "cy still listed after refresh $((k + 5))"
fi
[[ $(copy_log ana | grep -cxF "$gone_line") == 1 ]] || fail "the line appears more than once"
roster_is ana bo || fail "ana's roster is not just bo: $(roster_rows ana | tr '\n' ' ')"
[[ $(ctl ana pane | head -n 1) == "$gone_line" ]] || fail "the pane does not show the line on top"

finish
