#!/usr/bin/env bash
# The play set's sound in a town day: plays larkhollow/tests/scripts/town-day.txt
# headless with --audio-out on the play set's build (scripts/run.sh makes
# build-release), then opens the options window for five seconds, and finds
# in the mix, by their decoded samples, the town's day music, its ambience
# and the day's effects (larktool sound find); fails when one is missing or
# a sample reaches full scale, or when the options window's pause or its
# music volume preview is not heard as the window's rules say. Prints the
# figures: each sound's best correlation and where, and the mix's levels.
# [START=MS] bash scripts/check-town-sound.sh [WORK_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-build-release/town-sound}
# The clock's start (ms since the epoch): by default a winter day of the demo
# season table; START picks another season's music and ambience.
start=${START:-1800000000000}
larktool=build-release/tools/larktool/larktool
data=build-release/larkhollow/data
users=larkhollow/tests/users
rm -rf "$work"
mkdir -p "$work/user/documents"
$larktool db build $users/gamesettings-intro-finished.json "$work/user/documents/gamesettings" > /dev/null
$larktool save build $users/dailyrewards-collected.json "$work/user/documents/dailyrewardsdata" > /dev/null
# The day, then the menu button; the menu bar's list dragged up to its
# options entry, which is tapped. A second later the sounds tab, and a
# second after that the music slider's knob is dragged from full to about
# half; the run ends five seconds after it is let go.
grep -v -e '^+10 pause$' -e '^+10 terminate$' larkhollow/tests/scripts/town-day.txt > "$work/day.txt"
cat >> "$work/day.txt" <<'SCRIPT'
+60 down 1 880 598
+2 up 1 880 598
+40 down 1 895 480
+2 move 1 895 420
+2 move 1 895 360
+2 move 1 895 300
+2 move 1 895 240
+2 move 1 895 200
+10 up 1 895 200
+60 down 1 895 440
+2 up 1 895 440
+60 down 1 104 320
+2 up 1 104 320
+60 down 1 850 170
+2 move 1 800 170
+2 move 1 750 170
+2 move 1 700 170
+2 up 1 700 170
+300 terminate
SCRIPT
EGL_PLATFORM=surfaceless build-release/larkhollow/larkhollow --headless --country GB --size 960x640 \
  --start-time "$start" --frames 3000 --draw-every 16 --data "$data" --input "$work/day.txt" \
  --user-dir "$work/user" --audio-out "$work/day.wav" --screenshot "$work/options.png" --verbose \
  > "$work/run.log" 2>&1
# The music and ambience the town's sound groups picked (the verbose log
# names them; the season of the clock decides which).
played=$(grep -o 'Sound group [0-9]* (type [0-9]*) plays [a-z_0-9]*\.mpc' "$work/run.log" | sort -u)
echo "$played"
music=$(echo "$played" | grep -o 'music_town[a-z_0-9]*' | head -1)
ambience=$(echo "$played" | grep -o 'sfx_ambience[a-z_0-9]*' | head -1)
if [ -z "$music" ] || [ -z "$ambience" ]; then
  echo "the town played no music or no ambience" >&2
  exit 1
fi
sounds=("music/$music" "sounds/$ambience" sounds/sfx_ui_open_window sounds/sfx_ui_button_click
  sounds/sfx_building_place_object sounds/sfx_building_construct_click sounds/sfx_rewards_collect_coin
  sounds/sfx_ui_close_window)
# Sounds the day never plays, as the finder's control: each must correlate
# below the threshold the played ones must reach.
controls=(music/music_island sounds/sfx_jingle_big_prize sounds/sfx_worm_kill_2 sounds/sfx_pet_bark)
all=("${sounds[@]}" "${controls[@]}")
all=("${all[@]/#/$data/}")
$larktool sound find "$work/day.wav" "${all[@]/%/.mpc}" | tee "$work/find.txt"
threshold=0.22
status=0
if ! grep -q ' 0 samples at full scale' "$work/find.txt"; then
  echo "a sample at full scale" >&2
  status=1
fi
control=" ${controls[*]##*/} "
while read -r name _ value _ at _; do
  if [[ "$control" == *" $name "* ]]; then
    if awk -v c="$value" -v t=$threshold 'BEGIN { exit !(c >= t) }'; then
      echo "$name, which the day never plays, correlates $value at $at s: the finder cannot tell" >&2
      status=1
    fi
  elif awk -v c="$value" -v t=$threshold 'BEGIN { exit !(c < t) }'; then
    echo "$name is not in the mix (best correlation $value at $at s)" >&2
    status=1
  fi
done < <(grep 'correlation' "$work/find.txt")
# The options window pauses the town's music (a 0.4 s fade) and its sound
# effects while it is open; a change of the music's volume is heard at once,
# for three seconds. Levels counted back from the run's end (E, 5 s after
# the knob is let go): the town before the window opens, the window open
# before the drag (after the tab's click), the music's preview, and after it.
level() {
  sox "$work/day.wav" -n trim "$1" "$2" stats 2>&1 | awk '/RMS lev dB/ { print $4 }'
}
town=$(level -12 3)
open=$(level -5.8 0.4)
preview=$(level -4.8 2.4)
after=$(level -1.4 1.4)
echo "the town before the options window: RMS $town dBFS"
echo "the options window open, before the music slider moves: RMS $open dBFS"
echo "the music slider moved (its preview): RMS $preview dBFS"
echo "the preview over, the window still open: RMS $after dBFS"
quiet() { [ "$1" = "-inf" ] || awk -v l="$1" 'BEGIN { exit !(l < -70) }'; }
if ! quiet "$open" || ! quiet "$after"; then
  echo "sound while the options window pauses the town's" >&2
  status=1
fi
if quiet "$preview" || awk -v l="$preview" 'BEGIN { exit !(l < -45) }'; then
  echo "the music's new volume is not heard while the slider moves" >&2
  status=1
fi
exit $status
