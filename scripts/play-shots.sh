#!/usr/bin/env bash
# Builds the game with the play set (as scripts/run.sh does) and keeps
# headless screenshots of its screens in build-release/play-shots/: the
# intro story, the town, the shop, a house being placed and placed, the world
# map (scripts/play-shots.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --play-art
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLARK_BUILD_TESTS=OFF -DLARK_PLAY_ART=ON
cmake --build build-release -j "$(nproc)"
rm -rf build-release/play-shots
mkdir -p build-release/play-shots
EGL_PLATFORM=surfaceless build-release/larkhollow/larkhollow --headless --size 960x640 \
  --input scripts/play-shots.txt --draw-every 16 --user-dir build-release/play-shots > build-release/play-shots/run.log 2>&1
ls build-release/play-shots/*.png
