#!/usr/bin/env bash
# install_test.sh BUILD_DIR: the Debian package as a user meets it. It packs the
# build with cpack, checks the launcher and the metainfo with their validators,
# installs the package with dpkg, makes a real user, starts /usr/bin/vostel as
# that user on an X server and window manager of the test's own (in a network
# namespace of its own, so that no other copy holds the port), asks it who it is
# from 127.0.0.2, closes its window through the window manager, finds the
# settings in the user's ~/.config/vostel/, and removes the package again: every
# file it brought must be gone. Everything made here goes on exit, also on a
# failure.
#
# Installing needs root (CI runs as root): without root, or without dpkg, the
# test is skipped (exit 77). The build must be configured with
# -DCMAKE_INSTALL_PREFIX=/usr, as scripts/test.sh does.
set -uo pipefail
build=$(readlink -f "${1:?usage: install_test.sh BUILD_DIR}")
skip() {
    echo "SKIP: $*"
    exit 77
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
pass() { echo "ok: $*"; }

[[ $(id -u) -eq 0 ]] || skip "installing a package needs root"
command -v dpkg >/dev/null || skip "no dpkg on this system"
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
[[ $prefix == /usr ]] || skip "the build installs to '$prefix'; configure it with -DCMAKE_INSTALL_PREFIX=/usr"
for tool in cpack dpkg-shlibdeps Xvfb openbox xprop wmctrl python3 ip setpriv desktop-file-validate \
    appstreamcli lintian; do
    command -v "$tool" >/dev/null || fail "$tool is missing (bash scripts/deps.sh --tests)"
done
if dpkg-query -W -f='${Status}' vostel 2>/dev/null | grep -q 'ok installed'; then
    fail "a vostel package is installed already; the test would replace and remove it"
fi

work=$(mktemp -d /tmp/vostel-package-XXXXXX)
chmod 755 "$work"
user=vostel-test-$$
ns=vostel-pkg-$$
groups=()
installed=0
cleanup() {
    local pgid
    for pgid in "${groups[@]}"; do kill -TERM -- "-$pgid" 2>/dev/null; done
    for pgid in "${groups[@]}"; do
        for _ in $(seq 50); do kill -0 -- "-$pgid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL -- "-$pgid" 2>/dev/null
    done
    if ((installed)); then dpkg --purge vostel >/dev/null 2>&1; fi
    id "$user" >/dev/null 2>&1 && userdel -r "$user" 2>/dev/null
    ip netns del "$ns" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# as_user COMMAND...: as the user, inside the namespace, with a plain environment:
# no XDG_CONFIG_HOME, so the default folder under the home is the one to be used.
as_user=()
as_user() { "${as_user[@]}" "$@"; }
# Starts a command in a process group of its own, remembered for the clean-up.
start() {
    setsid "$@" &
    groups+=("$!")
}
wait_for() {
    local tries=$1
    shift
    for ((i = 0; i < tries; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# The package.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out") >"$work/cpack.log" 2>&1 ||
    fail "cpack failed: $(tail -20 "$work/cpack.log")"
deb=$(find "$work/out" -maxdepth 1 -name "vostel_*.deb" | head -1)
[[ -f $deb ]] || fail "cpack made no vostel_*.deb: $(ls "$work/out")"
depends=$(dpkg-deb -f "$deb" Depends)
for need in libqt6widgets6 libqt6gui6 libsndfile1 libpulse0 qt6-wayland; do
    [[ $depends == *"$need"* ]] || fail "Depends lacks $need: $depends"
done
pass "$(basename "$deb") depends on $depends"

# Its launcher and its metainfo pass their validators.
mkdir -p "$work/unpacked"
dpkg-deb -x "$deb" "$work/unpacked"
desktop-file-validate "$work/unpacked/usr/share/applications/vostel.desktop" >"$work/desktop.log" 2>&1 ||
    fail "desktop-file-validate: $(cat "$work/desktop.log")"
appstreamcli validate --no-net "$work/unpacked/usr/share/metainfo/vostel.metainfo.xml" \
    >"$work/appstream.log" 2>&1
grep -qE '^E:' "$work/appstream.log" && fail "appstreamcli validate: $(cat "$work/appstream.log")"
pass "the desktop entry and the metainfo validate"
lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 ||
    fail "lintian finds errors: $(cat "$work/lintian.log")"
pass "lintian finds no error$(grep -c '^W:' "$work/lintian.log" | sed 's/^0$//; s/.\+/ (& warnings)/')"

# Installed, with what it depends on.
installed=1
if ! dpkg -i "$deb" >"$work/dpkg.log" 2>&1; then
    DEBIAN_FRONTEND=noninteractive apt-get install -f -y --no-install-recommends >>"$work/dpkg.log" 2>&1 ||
        fail "the package does not install: $(tail -20 "$work/dpkg.log")"
fi
dpkg-query -W -f='${Status}' vostel | grep -q 'install ok installed' ||
    fail "vostel is not installed: $(tail -20 "$work/dpkg.log")"
dpkg -L vostel >"$work/files"
[[ -x /usr/bin/vostel ]] || fail "no /usr/bin/vostel"
pass "installed with dpkg -i"

# A new user, and a desktop of the test's own in a namespace of its own.
useradd -m -s /bin/bash "$user" || fail "useradd $user failed"
home=$(getent passwd "$user" | cut -d: -f6)
as_user=(ip netns exec "$ns" setpriv --reuid="$user" --regid="$user" --init-groups
    env -i PATH=/usr/bin:/bin HOME="$home" USER="$user" LOGNAME="$user" LANG=C.UTF-8)
[[ ! -e $home/.config/vostel ]] || fail "$home/.config/vostel exists before the first start"
ip netns add "$ns" || fail "cannot make a network namespace (iproute2, root)"
ip -n "$ns" link set lo up
: >"$work/display"
start "${as_user[@]}" Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log"
wait_for 300 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
display=:$(tr -dc 0-9 <"$work/display")
as_user+=(DISPLAY="$display")
start "${as_user[@]}" openbox --sm-disable >"$work/openbox.log" 2>&1
wm_up() { as_user xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
wait_for 300 wm_up || fail "openbox did not start: $(cat "$work/openbox.log")"

start "${as_user[@]}" QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=disabled: /usr/bin/vostel \
    >"$work/vostel.log" 2>&1
program=${groups[-1]}
window_up() { as_user wmctrl -l | grep -q 'Vostel v1.6. User: User'; }
wait_for 300 window_up || fail "no Vostel window: $(as_user wmctrl -l 2>&1) $(cat "$work/vostel.log")"
pass "/usr/bin/vostel runs as $user on $display"

# Who is there? A query from 127.0.0.2 gets the program's identity reply.
reply=$(ip netns exec "$ns" python3 - <<'EOF'
import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.2", 0))
s.settimeout(5)
s.sendto(b"QueryUserId\0", ("127.0.0.1", 27777))
data, _ = s.recvfrom(2048)
print(repr(data))
EOF
)
[[ $reply == "b'SendUserId\\nUser\\n"* ]] || fail "no identity reply to the query: '$reply'"
pass "the query from 127.0.0.2 is answered: $reply"

# Closed as a user closes it: the window manager asks the window to close.
as_user wmctrl -c 'Vostel v1.6. User: User' || fail "wmctrl -c failed"
wait_for 200 sh -c "! kill -0 $program" || fail "the program did not end on the window manager's close"
ini=$home/.config/vostel/vostel.ini
[[ -f $ini ]] || fail "no $ini after the close; $(ls -la "$home" "$home/.config" 2>&1)"
[[ $(stat -c %U "$ini") == "$user" && $(stat -c %U "$home/.config/vostel") == "$user" ]] ||
    fail "the settings do not belong to $user"
[[ $(stat -c %a "$home/.config/vostel") == 700 ]] || fail "$home/.config/vostel is not private"
grep -qx 'UserName=User' "$ini" || fail "the settings lack the user name: $(cat "$ini")"
grep -qx "LogFile=$home/.config/vostel/vostel.log" "$ini" ||
    fail "the default log is not in the user's folder: $(grep LogFile "$ini")"
[[ ! -e /usr/bin/vostel.ini ]] || fail "a vostel.ini appeared in /usr/bin"
pass "the settings were written to $ini"

# Removed: every file of the package is gone.
dpkg -r vostel >>"$work/dpkg.log" 2>&1 || fail "dpkg -r failed: $(tail -5 "$work/dpkg.log")"
installed=0
left=()
while read -r path; do
    [[ -e $path && ! -d $path ]] && left+=("$path")
done <"$work/files"
((${#left[@]} == 0)) || fail "left behind by dpkg -r: ${left[*]}"
dpkg-query -W -f='${Status}' vostel 2>/dev/null | grep -q 'ok installed' && fail "vostel still installed"
pass "dpkg -r removed all $(wc -l <"$work/files") paths' files"
echo "PASS"
