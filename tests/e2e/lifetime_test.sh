#!/usr/bin/env bash
# How a running copy ends: a close from the user writes the settings and ends with
# code 0; Everlasting refuses the close; the end of the session (SIGTERM, SIGHUP)
# ends it with code 0 without writing anything. An error box waiting for its OK
# holds up neither.
source "$(dirname "$0")/lan.sh"

lan_up 1

# ends_with NAME: waits for the copy to end and sets CODE to its exit code.
ends_with() {
    local name=$1 pid=${COPY_PID[$1]}
    CODE="still running"
    wait_until 10 eval "! copy_alive $name" || return
    wait "$pid"
    CODE=$?
    unset "COPY_PID[$name]"
}

ini_of() { cat "${COPY_DIR[$1]}/vostel.ini"; }

# A close from the user (Alt+F4 to the window manager): the settings are
# written, status included.
copy_start ana 1
wait_ready ana || exit 1
menu ana s a
wait_until 3 eval '[[ $(ask ana caption) == *"(Away)" ]]' || fail "ana did not go Away"
press ana alt+F4
ends_with ana
[[ $CODE == 0 ]] && pass "a close ends the copy with code 0" || fail "after a close: $CODE"
grep -qx 'Status=1' <<<"$(ini_of ana)" || fail "the close did not write the status:"$'\n'"$(ini_of ana)"
grep -qx 'cx=[0-9]*' <<<"$(ini_of ana)" || fail "the close did not write the window size"

# The end of the session, by either signal: nothing is written, code 0.
for signal in TERM HUP; do
    name=bo$signal
    copy_start "$name" 1 'Everlasting=1' 'ConfirmQuit=1'
    wait_ready "$name" || exit 1
    before=$(ini_of "$name")
    # Everlasting refuses a close from the user, without a question.
    press "$name" alt+F4
    sleep 0.5
    if copy_alive "$name" && [[ $(ask "$name" caption) == "Vostel v1.6. User: $name (Online)" ]]; then
        pass "Everlasting keeps $name open"
    else
        fail "$name did not stay open under Everlasting"
    fi
    [[ $(window_list "$name" | wc -l) == 1 ]] ||
        fail "$name shows more than its window under Everlasting:"$'\n'"$(window_list "$name")"
    # A changed status would be saved by a close.
    menu "$name" s d
    wait_until 3 eval '[[ $(ask "$name" caption) == *"(DND)" ]]' || fail "$name did not go DND"
    kill "-$signal" "${COPY_PID[$name]}"
    ends_with "$name"
    [[ $CODE == 0 ]] && pass "SIG$signal ends $name with code 0" || fail "after SIG$signal: $CODE"
    [[ $(ini_of "$name") == "$before" ]] || fail "SIG$signal wrote the settings:"$'\n'"$(ini_of "$name")"
done

# An error box waits for its OK ("No selected users"); the window is closed from
# the user, or the session ends. Either ends the copy as without the box.
for how in close TERM; do
    name=cy$how
    copy_start "$name" 1
    wait_ready "$name" || exit 1
    before=$(ini_of "$name")
    type_line "$name" hello
    click "$name" "Send to selected users"
    wait_until 5 eval 'window_list "$name" | grep -qF "No selected users"' ||
        fail "$name shows no 'No selected users' box"
    if [[ $how == close ]]; then
        # The box blocks nothing: the main window is brought forward and
        # Alt+F4 closes it.
        x_do "$name" search --name "^Vostel v1.6" windowactivate --sync
        press "$name" alt+F4
    else
        kill -TERM "${COPY_PID[$name]}"
    fi
    ends_with "$name"
    [[ $CODE == 0 ]] && pass "$how ends $name while its box waits" ||
        fail "$how with a box open: $CODE"
    if [[ $how == close ]]; then
        grep -qx 'cx=[0-9]*' <<<"$(ini_of "$name")" || fail "the close did not write the settings"
    else
        [[ $(ini_of "$name") == "$before" ]] || fail "SIGTERM with a box open wrote the settings"
    fi
done

finish
