#!/usr/bin/env bash
# A line typed into the input line of one copy and sent with Enter reaches the
# two other copies, which show it on top of their panes (read as a screen reader
# reads them, and heard as inserted text) and log it exactly; the sender shows
# and logs it too, the input line is emptied, and Up recalls the line.
source "$(dirname "$0")/lan.sh"

lan_three

type_line ana "hello everyone"
wait_until 5 eval '[[ $(input_text ana) == "hello everyone" ]]' ||
    fail "the input line holds '$(input_text ana)' after typing"
press ana Return
for name in bo cy; do
    if wait_until 5 log_has "$name" "(ana): hello everyone"; then
        pass "$name logged '(ana): hello everyone'"
    else
        fail "$name did not log the line; its log:"$'\n'"$(copy_log "$name")"
    fi
    top=$(pane_lines "$name" | head -n 1)
    [[ $top == "(ana): hello everyone" ]] || fail "$name's pane reads '$top' on top"
    heard "$name" insert '(ana): hello everyone\n' ||
        fail "$name's pane did not announce the line as inserted text"
done
((LAN_FAILURES == 0)) && pass "the receivers' panes read the line on top and announced it"
log_has ana "(ana): hello everyone" || fail "the sender did not log its own line"
[[ $(pane_lines ana | head -n 1) == "(ana): hello everyone" ]] || fail "the sender's pane does not show the line on top"
for name in bo cy; do
    [[ $(copy_log "$name" | grep -cxF "(ana): hello everyone") == 1 ]] || fail "$name logged the line more than once"
done

# The input line is emptied after the send, Up recalls the line, Down empties it.
wait_until 3 eval '[[ -z $(input_text ana) ]]' || fail "the input line was not emptied: '$(input_text ana)'"
press ana Up
wait_until 3 eval '[[ $(input_text ana) == "hello everyone" ]]' || fail "Up did not recall the sent line"
press ana Down
wait_until 3 eval '[[ -z $(input_text ana) ]]' || fail "Down did not empty the line again"

# Text travels in the OEM code page (437 here): the log holds the OEM bytes and
# the pane shows the characters again.
type_line bo "Grüße"
press bo Return
want=$(printf '(bo): Gr\x81\xe1e')
if wait_until 5 log_has ana "$want" && log_has cy "$want"; then
    pass "a non-ASCII line arrives as OEM bytes"
else
    fail "the non-ASCII line is not in the logs as OEM bytes"
fi
[[ $(pane_lines ana | head -n 1) == "(bo): Grüße" ]] || fail "ana's pane reads '$(pane_lines ana | head -n 1)'"

finish
