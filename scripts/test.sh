#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs the whole suite, then
# the fuzz targets, the thread tests again under ThreadSanitizer and the plain C++
# unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer. It ends
# with CTest's summary line and fails when any part failed.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --tests || exit 1

status=0
configure() { cmake -S . -B "$1" -G Ninja -DVOSTEL_WERROR=ON "${@:2}" >/dev/null || exit 1; }
build() { cmake --build "$1" || exit 1; }

# Installed to /usr, as the Debian package the package test builds from it.
configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr
build build
echo "== the whole suite"
ctest --test-dir build --output-on-failure || status=1

if [[ -f tests/fuzz/run.sh ]]; then
  echo "== fuzz targets"
  bash tests/fuzz/run.sh || status=1
fi

configure build-tsan -DCMAKE_BUILD_TYPE=Debug -DVOSTEL_WITH_UI=OFF -DVOSTEL_BENCH=OFF \
  -DVOSTEL_SANITIZE=thread
build build-tsan
echo "== thread tests under ThreadSanitizer"
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan -L thread --output-on-failure || status=1

configure build-asan -DCMAKE_BUILD_TYPE=Debug -DVOSTEL_WITH_UI=OFF -DVOSTEL_BENCH=OFF \
  -DVOSTEL_SANITIZE=address,undefined
build build-asan
echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan -L unit --output-on-failure -j2 || status=1
exit $status
