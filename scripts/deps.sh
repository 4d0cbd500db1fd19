#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Vostel need,
# only those that are missing; through sudo when not root.
set -euo pipefail

build_packages=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libsndfile1-dev libpulse-dev
                libxcb1-dev libxkbcommon-x11-dev)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth pulseaudio pulseaudio-utils
               dbus-x11 dbus-daemon dbus-bin iproute2 clang libclang-rt-14-dev trayer x11-utils
               openbox xdotool at-spi2-core python3-pyatspi x11-xkb-utils weston qt6-wayland
               dpkg-dev lintian desktop-file-utils appstream wmctrl)

want=("${build_packages[@]}")
if [[ "${1:-}" == "--tests" ]]; then
  want+=("${test_packages[@]}")
fi

missing=()
for package in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} > 0)); then
  sudo=()
  if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
