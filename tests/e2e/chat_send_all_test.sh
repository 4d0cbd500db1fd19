#!/usr/bin/env bash
# A line typed into the input line of one copy and sent with Enter reaches the
# two other copies, which log it exactly; the sender shows and logs it too, the
# input line is emptied, and Up recalls the line.
source "$(dirname "$0")/lan.sh"

lan_three

ctl ana type Edit1 hello everyone >/dev/null
ctl ana key Edit1 Return >/dev/null
for name in bo cy; do
    if wait_until 5 log_has "$name" "(ana): hello everyone"; then
        pass "$name logged '(ana): hello everyone'"
    else
        fail "$name did not log the line; its log:"$'\n'"$(copy_log "$name")"
    fi
done
log_has ana "(ana): hello everyone" || fail "the sender did not log its own line"
[[ $(ctl ana pane | head -n 1) == "(ana): hello everyone" ]] || fail "the sender's pane does not show the line on top"
for name in bo cy; do
    [[ $(copy_log "$name" | grep -cxF "(ana): hello everyone") == 1 ]] || fail "$name logged the line more than once"
done

state=$(ctl ana state)
grep -qx 'Input=' <<<"$state" || fail "the input line was not emptied: $(grep Input= <<<"$state")"
grep -qx 'History=1' <<<"$state" || fail "the line is not in the history"
ctl ana key Edit1 Up >/dev/null
grep -qx 'Input=hello everyone' <<<"$(ctl ana state)" || fail "Up did not recall the sent line"
ctl ana key Edit1 Down >/dev/null
grep -qx 'Input=' <<<"$(ctl ana state)" || fail "Down did not empty the line again"

# Text travels in the OEM code page (437 here): the log holds the OEM bytes.
ctl bo type Edit1 "Grüße" >/dev/null
ctl bo key Edit1 Return >/dev/null
want=$(printf '(bo): Gr\x81\xe1e')
if wait_until 5 log_has ana "$want" && log_has cy "$want"; then
    pass "a non-ASCII line arrives as OEM bytes"
else
    fail "the non-ASCII line is not in the logs as OEM bytes"
fi

finish
