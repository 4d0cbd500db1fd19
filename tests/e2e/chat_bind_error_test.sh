#!/usr/bin/env bash
# A second copy started on the same machine (the same namespace) with the same
# port shows the "bind() error" box with the address-in-use code and ends
# without ever opening its window.
source "$(dirname "$0")/lan.sh"

lan_up 1
copy_start ana 1
wait_ready ana || exit 1
copy_start twin 1

box() { window_list twin 2>/dev/null | grep -F $'\tError\t' | grep -qF 'bind() error: 10048'; }
if wait_until 15 box; then
    pass "the second copy shows 'bind() error: 10048'"
else
    fail "no bind() error box; windows: $(window_list twin 2>&1)"
fi
if window_list twin | grep -qF 'Vostel v1.6'; then fail "the second copy opened its window"; fi
press twin Return
if wait_until 10 eval '! copy_alive twin'; then
    pass "the second copy ended after the box"
else
    fail "the second copy is still running after the box"
fi
[[ -e ${COPY_DIR[twin]}/vostel.log ]] && fail "the second copy opened a log"
copy_alive ana && [[ $(ask ana caption) == "Vostel v1.6. User: ana (Online)" ]] ||
    fail "the first copy did not survive"

finish
