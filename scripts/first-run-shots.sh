#!/usr/bin/env bash
# Builds the game with the play set (as scripts/run.sh does) and keeps
# headless shots of a desktop player's first run in
# build-release/first-run/:
#   new/ (scripts/first-run-shots.txt, from an empty folder): the intro
#     story and, after it, the tutorial's first step;
#   controls/ (scripts/first-run-controls.txt, on the prepared town of
#     scripts/play-shots.sh): the town, zoomed in and out with the wheel
#     about one point, the options window opened and closed with Escape;
#   postman/ (larkhollow/tests/scripts/town-windows.txt to its calendar, on
#     the same folder): the day's reward postman tapped at his feet, and the
#     calendar he opens (daily-reward.png).
# Look at the shots; the script checks only that each was written.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --play-art
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLARK_BUILD_TESTS=OFF -DLARK_BUILD_BENCHMARKS=OFF \
  -DLARK_PLAY_ART=ON > /dev/null
cmake --build build-release -j "${JOBS:-4}" --target larkhollow larktool lark_data

out=build-release/first-run
rm -rf "$out"
mkdir -p "$out"
larktool=build-release/tools/larktool/larktool
users=larkhollow/tests/users
# The town-windows player of scripts/play-shots.sh: past the tutorial, the
# daily rewards' day 2 due, the demo town.
prepare() {
  local documents=$1/documents
  mkdir -p "$documents"
  $larktool db build $users/gamesettings-intro-finished.json "$documents/gamesettings"
  for block in gameplayer questdata inventorydata giftdata dailyrewardsdata; do
    $larktool save build $users/town-windows/$block.json "$documents/$block"
  done
  python3 - data/towns/defaultisomap.json $users/town-windows/gamemap1-added.json "$1/town.json" <<'PY'
import json, sys
town = json.load(open(sys.argv[1]))
town["elements"] += json.load(open(sys.argv[2]))["elements"]
json.dump(town, open(sys.argv[3], "w"))
PY
  $larktool town build "$1/town.json" "$documents/gamemap1"
}
# run NAME SCRIPT FRAMES [prepared]
run() {
  local user=$out/$1
  mkdir -p "$user"
  if [ "${4:-}" = prepared ]; then prepare "$user"; fi
  EGL_PLATFORM=surfaceless build-release/larkhollow/larkhollow --headless --country GB --size 960x640 \
    --start-time 1800000000000 --frames "$3" --draw-every 16 --input "$2" --user-dir "$user" > "$user/run.log" 2>&1
}
run new scripts/first-run-shots.txt 1101
run controls scripts/first-run-controls.txt 620 prepared
awk '$1 ~ /^[0-9]+$/ && $1 > 1871 { exit } { print }' larkhollow/tests/scripts/town-windows.txt > "$out/postman.txt"
run postman "$out/postman.txt" 1872 prepared
for shot in new/story new/tutorial controls/town controls/zoomed-in controls/zoomed-out controls/options \
  controls/options-closed postman/daily-reward; do
  [ -s "$out/$shot.png" ] || { echo "first-run-shots: no $out/$shot.png (see its run.log)" >&2; exit 1; }
done
echo "first-run-shots: the shots are in $out/" >&2
