#!/usr/bin/env bash
# A copy that stops is announced "has disconnected" at the fifth refresh after
# the last refresh it answered (refreshes 1 to 4 keep it, refresh 5 drops it);
# the others stay.
source "$(dirname "$0")/lan.sh"

lan_three

# A refresh that cy still answers, then cy stops.
menu ana r
sleep 0.5
copy_stop cy
gone_line="(cy): has disconnected"
for r in 1 2 3 4; do
    menu ana r
    sleep 0.4
    if log_has ana "$gone_line"; then fail "cy dropped already at refresh $r after its last answer"; fi
done
menu ana r
if wait_until 5 log_has ana "$gone_line"; then
    pass "cy announced 'has disconnected' at the fifth refresh after its last answer"
else
    fail "cy still listed after the fifth refresh"
fi
[[ $(copy_log ana | grep -cxF "$gone_line") == 1 ]] || fail "the line appears more than once"
roster_is ana bo || fail "ana's roster is not just bo: $(roster_rows ana | tr '\n' ' ')"
[[ $(pane_lines ana | head -n 1) == "$gone_line" ]] || fail "the pane does not show the line on top"

finish
