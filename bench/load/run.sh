#!/usr/bin/env bash
# The load driver, one command: floods a real vostel with peers on 127.0.0.0/8 and
# prints the figures (medians of --runs N) beside a plain UDP echo.
#
#   bench/load/run.sh [--program build/vostel] [--runs N] [--quick]
#                     [--scenarios mixed,messages,answer1000,burst10000,forged,soak,
#                                  close,known1000,known10000]
#                     [--rate 20000] [--flood-seconds 10] [--soak-seconds 600]
#                     [--forged 50000] [--forged-rate 5000] [--json FILE]
#
# Needs the program built (cmake --build build --target vostel), g++, libxcb (the
# build packages), Xvfb, xdotool, dbus, at-spi2-core and python3-pyatspi (the test
# packages of scripts/deps.sh --tests). It runs on a display and a session bus of
# its own. Best run as root, as CI does: the program then gets the receive buffer
# it asks for. Run it on a quiet machine; the kernel's counters are system-wide.
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
root=$(readlink -f "$here/../..")
tools=${VOSTEL_LOAD_TOOLS:-$root/build/bench-load}
mkdir -p "$tools"
for tool in stall_probe udp_echo; do
    if [[ ! -x $tools/$tool || $here/$tool.cpp -nt $tools/$tool ]]; then
        libs=()
        [[ $tool == stall_probe ]] && libs=(-lxcb)
        g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -o "$tools/$tool" "$here/$tool.cpp" "${libs[@]}"
    fi
done
program=$root/build/vostel
args=()
while (($#)); do
    case $1 in
        --program) program=$(readlink -f "$2"); shift 2 ;;
        *) args+=("$1"); shift ;;
    esac
done
[[ -x $program ]] || { echo "no program at $program (build the vostel target first)" >&2; exit 1; }
exec dbus-run-session -- /usr/bin/python3 "$here/driver.py" --program "$program" \
    --probe "$tools/stall_probe" --echo "$tools/udp_echo" "${args[@]}"
