#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it: in a window when a
# display exists, otherwise headless. Arguments go to the game (see README).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --play-art
# The play set: the shipped sprites and ground drawn from Debian's free game
# art, every sound and music track cut from its free recordings (data/ART.md);
# the test builds keep the labelled placeholders and synthesised sounds.
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLARK_BUILD_TESTS=OFF -DLARK_BUILD_BENCHMARKS=OFF -DLARK_PLAY_ART=ON
cmake --build build-release -j "$(nproc)"

GAME=build-release/larkhollow/larkhollow
if [ -n "${DISPLAY:-}" ]; then
  exec "$GAME" "$@"
fi
if [ $# -eq 0 ]; then
  # Nothing to look at without a display: five seconds of frames, the last one saved.
  echo "No display: running headless for 300 frames; the last frame goes to build-release/larkhollow.png" >&2
  exec "$GAME" --headless --frames 300 --screenshot build-release/larkhollow.png
fi
exec "$GAME" --headless "$@"
