#!/usr/bin/env bash
# Builds the icon generator and redraws res/icons/ (the program icon, the 15
# animation frames and the launcher icon of every hicolor size). The output is committed; running this again gives the same
# bytes with the same Qt version.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2046
g++ -std=c++20 -O1 -fPIC -Wall -Wextra -o "$work/make_icons" "$root/res/tools/make_icons.cpp" \
  $(pkg-config --cflags --libs Qt6Gui Qt6Core)
mkdir -p "$root/res/icons"
"$work/make_icons" "$root/res/icons"
ls -lR "$root/res/icons"
