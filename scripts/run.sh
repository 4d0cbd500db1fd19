#!/usr/bin/env bash
# Installs what Vostel needs, builds it and starts build/vostel.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target vostel
exec ./build/vostel
