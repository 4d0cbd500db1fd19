#!/usr/bin/env bash
# Three copies on one simulated network, each with the broadcast address in its
# host list, find each other: every copy lists the two others under
# "--- Online ---" and never itself, and the roster's hint, shown while the
# pointer rests on a row, gives that row's address.
source "$(dirname "$0")/lan.sh"

lan_three

for name in ana bo cy; do
    rows=$(roster_rows "$name")
    if grep -qx "$name" <<<"$rows"; then fail "$name lists itself"; fi
    # Online users sit between the two separators.
    online=$(sed -n '/^--- Online ---$/,/^--- Offline ---$/p' <<<"$rows" | sed '1d;$d' | sort)
    others=$(printf '%s\n' ana bo cy | grep -vx "$name")
    if [[ $online == "$others" ]]; then
        pass "$name lists $(echo $others) as online, not itself"
    else
        fail "$name roster is: $(echo $rows)"
    fi
    [[ $(head -n 1 <<<"$rows") == "--- Online ---" ]] || fail "$name: first row is not the online separator"
    [[ $(tail -n 1 <<<"$rows") == "--- Offline ---" ]] || fail "$name: last row is not the offline separator"
    for other in $others; do
        log_has "$name" "($other): has connected" || fail "$name has no 'has connected' line for $other"
    done
done

# The hint under the pointer: ana is 198.18.0.1, bo .2, cy .3; the separators
# give 0.0.0.0 and the empty part of the list the list's own hint.
declare -A address=([ana]=198.18.0.1 [bo]=198.18.0.2 [cy]=198.18.0.3)
hint_is() { [[ $(ask ana tooltip) == "$1" ]]; }
mapfile -t rows < <(roster_rows ana)
before=$LAN_FAILURES
for row in "${rows[@]}"; do
    case $row in
    "--- Online ---" | "--- Offline ---") want=0.0.0.0 ;;
    *) want=${address[$row]} ;;
    esac
    at=$(point_at ana "rowbox $row") && x_do ana mousemove $at
    wait_until 3 hint_is "$want" || fail "hint over row '$row' is '$(ask ana tooltip)', not '$want'"
done
read -r x y w h < <(ask ana rowbox "${rows[-1]}")
x_do ana mousemove $((x + w / 2)) $((y + h + 6))
wait_until 3 hint_is "List of users" || fail "hint below the rows is '$(ask ana tooltip)'"
((LAN_FAILURES == before)) && pass "hints: addresses over the rows, 0.0.0.0 over the separators, 'List of users' below"

# Further refreshes keep everybody and announce nobody again.
refresh_all ana bo cy
sleep 0.5
refresh_all ana bo cy
sleep 0.5
for name in ana bo cy; do
    n=$(copy_log "$name" | grep -c 'has connected')
    [[ $n == 2 ]] || fail "$name logged $n 'has connected' lines, not 2"
done
roster_is ana bo cy && roster_is bo ana cy && roster_is cy ana bo || fail "a refresh lost a user"

finish
