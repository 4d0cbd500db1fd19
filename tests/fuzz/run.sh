#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz and runs each for 60 seconds
# from the committed corpus. New inputs go to a scratch directory, not the corpus.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${FUZZ_SECONDS:-60}"

CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVOSTEL_WITH_UI=OFF -DVOSTEL_FUZZ=ON -DVOSTEL_BENCH=OFF >/dev/null
cmake --build build-fuzz --target datagram_fuzz

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd build-fuzz
./tests/fuzz/datagram_fuzz -max_total_time="$seconds" -max_len=2048 -print_final_stats=1 \
  "$scratch" ../tests/fuzz/corpus
