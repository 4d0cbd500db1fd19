#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs the whole suite, then
# the fuzz targets, the thread tests again under ThreadSanitizer, and the whole
# program once more under AddressSanitizer and UndefinedBehaviorSanitizer: the unit,
# UI and end-to-end tests. It ends with CTest's summary line and fails when any part
# failed.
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

configure build-asan -DCMAKE_BUILD_TYPE=Debug -DVOSTEL_WITH_UI=ON -DVOSTEL_BENCH=OFF \
  -DVOSTEL_SANITIZE=address,undefined
build build-asan
# Any report ends the process with a failure; leaks are checked at exit, except the
# libraries' own, each named in the suppressions file. The end-to-end tests hand
# these options to every copy they start and fail on any report it writes.
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0"
echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ctest --test-dir build-asan -L unit --output-on-failure -j2 || status=1
echo "== UI and end-to-end tests under AddressSanitizer and UndefinedBehaviorSanitizer"
# Qt is built without frame pointers: only the slow unwinder sees through its frames
# to the names the suppressions give.
ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=0 \
  ctest --test-dir build-asan -L 'ui|e2e' --output-on-failure || status=1
exit $status
