#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz and runs each for 60 seconds
# (FUZZ_SECONDS) from its committed corpus. New inputs go to a scratch directory,
# not the corpus.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${FUZZ_SECONDS:-60}"

CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVOSTEL_WITH_UI=OFF -DVOSTEL_FUZZ=ON -DVOSTEL_BENCH=OFF >/dev/null
cmake --build build-fuzz --target datagram_fuzz profile_fuzz

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/datagram" "$scratch/profile"
cd build-fuzz
echo "== datagram_fuzz"
./tests/fuzz/datagram_fuzz -max_total_time="$seconds" -max_len=2048 -print_final_stats=1 \
  "$scratch/datagram" ../tests/fuzz/corpus
echo "== profile_fuzz"
./tests/fuzz/profile_fuzz -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
  "$scratch/profile" ../tests/fuzz/corpus-profile
