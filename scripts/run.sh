#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
echo "The game cannot run yet: the device shell that opens its window has not been built." >&2
echo "Building what exists so far." >&2
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLARK_BUILD_TESTS=OFF
cmake --build build-release -j "$(nproc)"
