#!/usr/bin/env bash
# Builds the game with the play set (as scripts/run.sh does) and keeps
# headless screenshots of its screens in build-release/play-shots/play/:
#   first-day/ (scripts/play-shots.txt, from an empty folder): a new
#     player's first day: the intro story, the town with the advisor's
#     welcome, the advisor's next step, the shop with the tutorial's guided
#     house, the house being placed, placed, a first build tap, built, the
#     world map after the tutorial (on 15 January: a winter town);
#   walkers/ (scripts/play-shots-walkers.txt, on a prepared folder): the
#     town's walkers and workers, a second apart;
#   winter-town/ and summer-town/ (scripts/play-shots-seasons.txt, on the
#     prepared folder with scripts/play-shots-sites.json's buildings in
#     construction): the town on its winter and its summer ground;
#   windows/ (scripts/play-shots-windows.txt, on a prepared folder): the town
#     with its HUD, the shop on three tabs, the inventory's avatars, items and
#     gifts, a collection row, the achievements list, the options window;
#   town-windows/ (larkhollow/tests/scripts/town-windows.txt, on the same
#     folder): the quest accept and details windows, the element window of a
#     producing house, the quest complete and level-up windows, the plant
#     shop, the daily rewards calendar, the world map with its HUD;
#   minigames/ (larkhollow/tests/scripts/minigames.txt, on the minigames
#     player): the pond selection, a frog catching an insect, the prize
#     level, the silver pond and its prize, the worm launcher, a round and its
#     completion popup (its taps wait for the round's end: "until" lines of
#     platform/input/InputScript.h, which every session's screens settle by);
#   ponds/ (scripts/play-shots-ponds.txt, the same player): the golden pond
#     and its prize;
#   worms/ (scripts/play-shots-worms.txt, the same player): a round left to
#     the worms, then a second whose third wave sends every kind, the
#     digger too;
#   pet/ (larkhollow/tests/scripts/pet-adopt.txt with more shots, then
#     scripts/play-shots-pet-toy.txt, on a prepared folder): the egg, the pet
#     hatched, petted, eating, fed again, the toy window and the pet playing
#     with its first toy;
#   menus/ (scripts/play-shots-menus.txt, on the prepared folder): the
#     decorations achievement's popup as the stored rose arch is placed, its
#     share bubble, the menu bar, the options window's notifications, sounds, about and help pages,
#     the sounds page in German after its language button, the info bar's
#     experience and energy popup and the town-name entry; blocked/
#     (scripts/play-shots-blocked.txt, the same player blocked from social
#     features): the block notice the menu bar's friend world opens;
#     language/ (scripts/play-shots-language.txt, a first start on a device
#     whose language the game does not know): the language choice;
#     fashion/ (scripts/play-shots-fashion.txt, the prepared folder with a
#     fashion house): the fairy style window;
#   pet-more/, trade/ and community/ (the pet session's steps without its
#     shots, then scripts/play-shots-pet-more.txt; scripts/play-shots-trade.txt
#     on the prepared folder with a complete collection;
#     scripts/play-shots-community.txt with a town hall at its last step):
#     the Puppy House's upgrade window, the pet screen's gauge popup, a
#     complete collection, its trade and the first gemstone's explanation, the
#     popup of what the town hall still needs; friends/
#     (scripts/play-shots-friends.txt on the prepared folder, against a
#     larkserver of its own on 127.0.0.1, free ports, the certificate it
#     made trusted, stopped after the run): the connect question, the
#     add-friends window after the sign-in;
#   shop/ (scripts/play-shots-shop.txt, on the prepared folder) and
#     upgrades/ (scripts/play-shots-upgrades.txt, the same folder with a
#     level-12 player and the ruby tower's site): the shop's wonders,
#     minigames, resources, decorations, spells, rubies and coins tabs, a
#     locked card's notice, an item's info bubble; the tower's and the mine's
#     upgrade windows, the fashion house's and a wonder's windows;
#   friends-nobody/ (scripts/play-shots-friends-nobody.txt, the same
#     server seeded with every friend playing already): the networks'
#     bubble, the add-friends window with nobody left to invite;
#   visit/ (scripts/play-shots-visit.txt on the prepared folder, the friends
#     sessions' server, where a first run as bob, on the prepared folder
#     with a fashion house, scripts/play-shots-visit-bob.txt, put his town
#     at his sign-in): a friend's town visited from the random friend island;
#   rate/ (scripts/play-shots-rate.txt, the rate player: level 4 ten
#     experience short of level 5, the demo town): the rate prompt after the
#     first day's construction and its level-up;
#   collection/ (scripts/play-shots-collection.txt on the prepared folder,
#     a server of its own whose configuration makes the cottage's collections
#     drop a Lucky Charm): the collection progress panel after the second
#     collection (the first one's quest popup continued);
#   busy/ (scripts/play-shots-busy.txt on the prepared folder, the friends
#     sessions' server with the Facebook sign-in answering 2 s late): the
#     busy overlay over the connect question while the sign-in waits;
#   community-pages/ (scripts/play-shots-community-pages.txt on the prepared
#     folder, a server of its own seeded with the community web app's
#     pages): the home, friends, inbox and games pages the menu bar's
#     community entry opens, each waited for by its words ("until ... web");
#   gift/ (scripts/play-shots-gift.txt on the prepared folder, a server of
#     its own holding bob's gift for alice) and offline/
#     (scripts/play-shots-offline.txt, the prepared folder, the game run
#     in a network namespace of its own without a network): a friend's gift
#     in the inventory's gifts tab after alice's sign-in fetched it; the
#     no-connection popup of the world map's add-friends island;
#   and pet-clips/: the play set's puppy at the middle of each of its clips.
# The same sessions run again on the test set and on the test set without
# the labels the play set replaces (both in build-release-testset/), and
# Beside each shot NAME.png the game writes NAME.texts.json, the texts its
# layouts drew and where (their box, their lines' place and clip), then the
# pictures they drew (sprite elements, pictures fitted into boxes).
# scripts/check-play-shots.py compares them: no label the play set replaces
# shows, numbers and texts over its icons keep a contrast of 4.5:1; it writes
# build-release/play-shots/contact.png and report.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --play-art --shots
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLARK_BUILD_TESTS=OFF -DLARK_PLAY_ART=ON
cmake --build build-release -j "$(nproc)"

out=build-release/play-shots
rm -rf "$out"
mkdir -p "$out"
# The test set's data, labelled and then without the replaced labels: one
# data build, its sprites drawn again between the two.
for labels in ON OFF; do
  cmake -S . -B build-release-testset -G Ninja -DCMAKE_BUILD_TYPE=Release -DLARK_BUILD_TESTS=OFF \
    -DLARK_PLAY_ART=OFF -DLARK_PLACEHOLDER_LABELS=$labels > /dev/null
  cmake --build build-release-testset -j "$(nproc)" --target lark_data
  name=test
  if [ $labels = OFF ]; then name=unlabelled; fi
  cp -r build-release-testset/larkhollow/data "$out/data-$name"
  # The first day is a new player's, who meets the tutorial at the game's
  # own pace as in the play set: the same data but for the play set's
  # configuration (data/CMakeLists.txt), its files linked, not copied.
  cp -rs "$PWD/$out/data-$name" "$out/data-$name-tutorial"
  rm "$out/data-$name-tutorial/config/gameconfig.xml"
  sed -e 's/showtutorial="0"/showtutorial="1"/' -e 's/timeRatio="[0-9.]*"/timeRatio="1"/' \
    "$out/data-$name/config/gameconfig.xml" > "$out/data-$name-tutorial/config/gameconfig.xml"
done

larktool=build-release/tools/larktool/larktool
users=larkhollow/tests/users
# The town-windows player (a level-3 player past the tutorial with a quest,
# a stored decoration, a friend's gift, a daily reward due, the demo town
# with a plot), with two collection items and an achievement's progress.
prepare() {
  local documents=$1/documents more=${2:-}
  mkdir -p "$documents"
  $larktool db build $users/gamesettings-intro-finished.json "$documents/gamesettings"
  for block in gameplayer questdata inventorydata giftdata dailyrewardsdata; do
    $larktool save build $users/town-windows/$block.json "$documents/$block"
  done
  $larktool save build $users/collectiondata-two-items.json "$documents/collectiondata"
  $larktool save build $users/achievementdata-progress.json "$documents/achievementdata"
  python3 - data/towns/defaultisomap.json "$1/town.json" $users/town-windows/gamemap1-added.json $more <<'EOF'
import json, sys
town = json.load(open(sys.argv[1]))
for added in sys.argv[3:]:
    town["elements"] += json.load(open(added))["elements"]
json.dump(town, open(sys.argv[2], "w"))
EOF
  $larktool town build "$1/town.json" "$documents/gamemap1"
}

# The town-windows player blocked from social features.
prepare_blocked() {
  prepare "$1"
  sed 's/"bannedFromSocial": false/"bannedFromSocial": true/' $users/town-windows/gameplayer.json > "$1/gameplayer.json"
  $larktool save build "$1/gameplayer.json" "$1/documents/gameplayer"
}

# The minigames player (larkhollow/tests/users/minigames/, as the
# minigames program run prepares it): both minigames in the demo town, 20
# rubies, two magic whirl charges.
prepare_minigames() {
  local documents=$1/documents from=larkhollow/tests/users
  mkdir -p "$documents"
  $larktool db build $from/gamesettings-intro-finished.json "$documents/gamesettings"
  $larktool save build $from/questdata-frog-pond-done.json "$documents/questdata"
  $larktool save build $from/dailyrewards-collected.json "$documents/dailyrewardsdata"
  $larktool save build $from/minigames/gameplayer.json "$documents/gameplayer"
  $larktool save build $from/minigames/whackawormpowerupdata.json "$documents/whackawormpowerupdata"
  $larktool town build $from/minigames/gamemap1.json "$documents/gamemap1"
}
# The pet player (past the town tutorial, at the pet building's and the
# food's levels, the day's reward collected, the demo town with its Pet
# Bakery), as the pet milestone's program run prepares it.
prepare_pet() {
  local documents=$1/documents
  mkdir -p "$documents"
  $larktool save build $users/gameplayer-pet-building-level.json "$documents/gameplayer"
  $larktool db build $users/gamesettings-intro-finished.json "$documents/gamesettings"
  $larktool save build $users/dailyrewards-collected.json "$documents/dailyrewardsdata"
  $larktool town build data/towns/defaultisomap.json "$documents/gamemap1"
}
# The rate player (the intro told, ten experience short of level 5, the
# demo town as a first start makes it), as the rate prompt's program run
# prepares it.
prepare_rate() {
  mkdir -p "$1/documents"
  $larktool db build $users/gamesettings-intro-finished.json "$1/documents/gamesettings"
  $larktool save build $users/gameplayer-ten-xp-short-of-level-5.json "$1/documents/gameplayer"
}
# The prepared player at level 12 (mines answer from it; the fashion house
# and the wonders are open), with the ruby tower's record on its site.
prepare_upgrades() {
  prepare "$1" scripts/play-shots-towers.json
  $larktool save build $users/gameplayer-level-12.json "$1/documents/gameplayer"
}
# The adoption with shots of the hatched puppy before it is rubbed, while
# it is rubbed, and as it eats; then, in place of its leaving,
# scripts/play-shots-pet-toy.txt: a second cake and the first toy.
awk '$1 ~ /^[+]/ || $1 + 0 >= 3170 { next }
  { print } $1 == "1938" && $2 == "shot" { print "1956 shot hatched" }
  $1 == "2040" && $2 == "move" { print "2041 shot petting" }
  $1 == "2962" && $2 == "up" { print "2972 shot eating" }' \
  larkhollow/tests/scripts/pet-adopt.txt > "$out/pet.txt"
cat scripts/play-shots-pet-toy.txt >> "$out/pet.txt"
# At the play set's own pace the egg's waking dialogue is still up when the
# level-up popup is continued: the tap meant for the hatched dialogue's OK
# closes it. The play set's session waits for the hatched dialogue, taps its
# OK, and types the name once the naming popup shows.
awk '{ print } $1 == "1810" && $2 == "up" { print "1812 until 300 text Say hello to your"
    print "+30 down 1 740 552"; print "+2 up 1 740 552"; print "+4 until 300 text What will you call your pet" }' \
  "$out/pet.txt" > "$out/pet-play.txt"

# The pet session's steps without its shots, the Puppy House's upgrade
# window (the tap that leads back to the pet screen) waited for and shot,
# then scripts/play-shots-pet-more.txt once the puppy has played.
for session in pet pet-play; do
  awk '$2 == "shot" || $2 == "terminate" { next } { print }
    $1 == "3442" && $2 == "up" { print "+2 until 300 text Upgrade for"; print "+20 shot pet-upgrade" }' \
    "$out/$session.txt" > "$out/$session-more.txt"
  cat scripts/play-shots-pet-more.txt >> "$out/$session-more.txt"
done

# The town-windows session with a shot of the quest's details, which open
# when its accept button is let go; the postman's tap must open the daily
# rewards calendar (the run fails when it does not within 2 s).
awk '{ print } $1 == "506" && $2 == "up" { print "528 shot quest-details" }
  $1 == "1840" && $2 == "up" { print "1842 until 120 text Daily Rewards" }' \
  larkhollow/tests/scripts/town-windows.txt > "$out/town-windows.txt"
# The play set keeps a player's pace (1 game second a second, the test set
# 12), so its clock reads another time than the fixture's: its player's
# daily series was last collected a day and an hour before the run on its
# own clock (as the fixture's on the test set's), or the calendar opens on a
# missed series (day 1) where the test set's opens on day 2. The postman
# walks a random way whose draws follow the pace and the clips: the play
# set's session taps his bubble where he walks at that refresh there, 21 px
# right of and 130 px below the test set's (the lower part of the bubble
# takes the tap).
sed -e 's/^1838 down 1 512 200$/1838 down 1 533 330/' -e 's/^1840 up 1 512 200$/1840 up 1 533 330/' \
  "$out/town-windows.txt" > "$out/town-windows-play.txt"
grep -q "^1840 up 1 533 330$" "$out/town-windows-play.txt"
play_rewards() {
  python3 - $users/town-windows/dailyrewardsdata.json "$2" > "$1/dailyrewardsdata.json" <<'EOF'
import json, sys
series = json.load(open(sys.argv[1]))
# The fixture's gap, on the test set's clock at the default start (the
# series keeps its time in 32 bits).
gap = (1800000000 * 12) % 2**32 - series["lastCollection"]
series["lastCollection"] = (int(sys.argv[2]) // 1000 - gap) % 2**32
json.dump(series, sys.stdout)
EOF
  $larktool save build "$1/dailyrewardsdata.json" "$1/documents/dailyrewardsdata"
}

# The minigames session with a shot of the silver pond in play, between its
# selection and the tap on its frog. The worm round runs at the game's own
# pace in the play set, longer than the test set's: the result popup's OK
# waits until the popup shows its verdict (each speaks of the apples), and
# the completion's shot until it shows its title.
awk '$1 == "4620" && $2 == "down" { print "4600 until 3000 text apples" }
  $1 == "4710" && $2 == "shot" { print "4704 until 600 text Well whacked!" }
  { print } $1 == "2422" && $2 == "up" { print "2530 shot silver-pond" }' \
  larkhollow/tests/scripts/minigames.txt > "$out/minigames.txt"

# run SET DATA NAME SCRIPT FRAMES PREPARED [START]: one session on one data
# folder, its shots in $out/SET/NAME/. The clock starts at the same instant
# each time (15 January, a winter day, unless START says otherwise), so the
# sessions differ only by their pictures.
# PLAY_SHOTS_ONLY="NAME ..." runs only those sessions (while a session's
# script is being written; the report then covers just them).
run() {
  if [ -n "${PLAY_SHOTS_ONLY:-}" ] && [[ " $PLAY_SHOTS_ONLY " != *" $2 "* ]]; then return 0; fi
  local user=$out/$1/$2
  mkdir -p "$user"
  if [ "$6" = prepared ]; then prepare "$user"; fi
  if [ "$6" = sites ]; then prepare "$user" scripts/play-shots-sites.json; fi
  if [ "$6" = minigames ]; then prepare_minigames "$user"; fi
  if [ "$6" = pet ]; then prepare_pet "$user"; fi
  if [ "$6" = blocked ]; then prepare_blocked "$user"; fi
  if [ "$6" = rate ]; then prepare_rate "$user"; fi
  if [ "$6" = fashion ]; then prepare "$user" scripts/play-shots-fashion.json; fi
  if [ "$1" = play ] && [ "$2" = town-windows ]; then play_rewards "$user" "${7:-1800000000000}"; fi
  if [ "$6" = community ]; then prepare "$user" scripts/play-shots-community.json; fi
  if [ "$6" = trade ]; then
    prepare "$user"
    $larktool save build scripts/play-shots-trade.json "$user/documents/collectiondata"
  fi
  local online=() input=$4
  if [[ "${8:-}" = online* ]]; then
    start_server "$user/server.log" ${8#online}
    online=(--server "https://127.0.0.1:$server_https" --ca-file "$server_ca" --social-account alice)
    input=$(play_facebook_tap "$1" "$4" "$user/input.txt")
  fi
  if [ "$6" = upgrades ]; then prepare_upgrades "$user"; fi
  if [ "$2" = visit ]; then visit_friend "$user" "$3" "${7:-1800000000000}" "$1"; fi
  # The gift session's player holds no gift before bob's: the prepared one's
  # sender id is no Facebook id, and a user-data request naming it fails whole.
  if [ "$2" = gift ]; then rm "$user/documents/giftdata"; fi
  local netns=()
  if [ "${8:-}" = offline ]; then netns=(unshare --net); fi
  EGL_PLATFORM=surfaceless "${netns[@]}" build-release/larkhollow/larkhollow --headless --country GB --size 960x640 \
    --start-time "${7:-1800000000000}" --frames "$5" --draw-every 16 --data "$3" --input "$input" \
    --user-dir "$user" "${online[@]}" > "$user/run.log" 2>&1
  stop_server
  # The friend's gift was saved with the player's gifts, sender and all.
  if [ "$2" = gift ]; then $larktool save dump "$user/documents/giftdata" | grep -q '"Sender" : "facebook:10000000000000012"'; fi
}
# Bob's first run on the visit session's server (in USER/bob, no shots):
# his sign-in puts his town there for alice to visit.
visit_friend() {
  prepare "$1/bob" scripts/play-shots-fashion.json
  local input
  input=$(play_facebook_tap "$4" scripts/play-shots-visit-bob.txt "$1/bob/input.txt")
  EGL_PLATFORM=surfaceless build-release/larkhollow/larkhollow --headless --country GB --size 960x640 \
    --start-time "$3" --frames 1400 --draw-every 16 --data "$2" --input "$input" \
    --user-dir "$1/bob" --server "https://127.0.0.1:$server_https" --ca-file "$server_ca" \
    --social-account bob > "$1/bob/run.log" 2>&1
}
# play_facebook_tap SET SCRIPT COPY: the script to run, on its Facebook tap.
# The networks' bubble opens right of the connect popup's Connect button
# unless it would cover that button: the play set's wider bubble does, and
# opens above it, its Facebook button at (710, 365) where the test set's is
# at (870, 465). For the play set the taps are moved into COPY.
play_facebook_tap() {
  if [ "$1" != play ]; then
    echo "$2"
    return
  fi
  sed -e 's/^\(+[0-9]* down 1\) 870 465$/\1 710 365/' -e 's/^\(+[0-9]* up 1\) 870 465$/\1 710 365/' "$2" > "$3"
  echo "$3"
}
# A session's own larkserver (server/): every port free, its own
# certificate, its data (secrets and key too) in a folder of its own that
# goes with it, seeded by scripts/play-shots-seed.py; its ports line read
# within 10 s, its log in LOG. stop_server ends it (also when the script
# stops early).
server_pid=
server_dir=
start_server() {
  server_dir=$(mktemp -d)
  build-release/server/larkserver --data "$server_dir" --port 0 --https-port 0 --control-port 0 \
    --online-settings data/config/online.json > "$server_dir/ports.json" 2> "$1" &
  server_pid=$!
  for _ in $(seq 100); do
    if [ -s "$server_dir/ports.json" ]; then break; fi
    sleep 0.1
  done
  local ports=$server_dir/ports.json
  server_https=$(/usr/bin/python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["https"])' "$ports")
  server_ca=$(/usr/bin/python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["ca"])' "$ports")
  /usr/bin/python3 scripts/play-shots-seed.py "$ports" "${@:2}"
}
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid"
    wait "$server_pid" || true
    server_pid=
  fi
  if [ -n "$server_dir" ]; then
    rm -rf "$server_dir"
    server_dir=
  fi
}
trap stop_server EXIT
for set in play test unlabelled; do
  data=build-release/larkhollow/data
  first=$data
  if [ $set != play ]; then data=$out/data-$set; first=$out/data-$set-tutorial; fi
  run $set first-day "$first" scripts/play-shots.txt 3600 empty
  run $set windows "$data" scripts/play-shots-windows.txt 1400 prepared
  run $set walkers "$data" scripts/play-shots-walkers.txt 470 prepared
  # The town on a winter and a summer day (14 July 2027), with a cottage
  # placed, one half built and a pie shop at its third step.
  run $set winter-town "$data" scripts/play-shots-seasons.txt 441 sites
  run $set summer-town "$data" scripts/play-shots-seasons.txt 441 sites 1815552000000
  windows=$out/town-windows.txt
  if [ $set = play ]; then windows=$out/town-windows-play.txt; fi
  run $set town-windows "$data" "$windows" 2400 prepared
  run $set shop "$data" scripts/play-shots-shop.txt 2400 prepared
  run $set upgrades "$data" scripts/play-shots-upgrades.txt 1400 upgrades
  # The minigames: the frog pond's three ponds, the worm rounds.
  run $set minigames "$data" "$out/minigames.txt" 9000 minigames
  run $set ponds "$data" scripts/play-shots-ponds.txt 3710 minigames
  run $set worms "$data" scripts/play-shots-worms.txt 10010 minigames
  pet=$out/pet.txt
  if [ $set = play ]; then pet=$out/pet-play.txt; fi
  run $set pet "$data" "$pet" 6000 pet
  # The menus and option pages; the block notice; the language choice of a
  # first start on a Dutch device (a language the game does not know).
  run $set menus "$data" scripts/play-shots-menus.txt 3800 prepared
  run $set blocked "$data" scripts/play-shots-blocked.txt 700 blocked
  LANGUAGE=nl run $set language "$data" scripts/play-shots-language.txt 200 empty
  run $set fashion "$data" scripts/play-shots-fashion.txt 800 fashion
  run $set pet-more "$data" "${pet%.txt}-more.txt" 6000 pet
  run $set trade "$data" scripts/play-shots-trade.txt 1000 trade
  run $set community "$data" scripts/play-shots-community.txt 700 community
  run $set friends "$data" scripts/play-shots-friends.txt 1400 prepared "" online
  # The test set's bubble names no network: there its shot waits on the question under it.
  nobody=scripts/play-shots-friends-nobody.txt
  if [ $set != play ]; then
    sed 's/until 240 text Facebook$/until 240 text Connect to a social network/' $nobody > "$out/friends-nobody.txt"
    nobody=$out/friends-nobody.txt
  fi
  run $set friends-nobody "$data" "$nobody" 1400 prepared "" "online all-play"
  run $set visit "$data" scripts/play-shots-visit.txt 1400 prepared "" online
  run $set rate "$data" scripts/play-shots-rate.txt 2600 rate
  run $set collection "$data" scripts/play-shots-collection.txt 2200 prepared "" "online collection"
  run $set busy "$data" scripts/play-shots-busy.txt 1400 prepared "" "online busy"
  run $set community-pages "$data" scripts/play-shots-community-pages.txt 1400 prepared "" "online community-pages"
  run $set gift "$data" scripts/play-shots-gift.txt 1600 prepared "" "online gift"
  run $set offline "$data" scripts/play-shots-offline.txt 700 prepared "" offline
done
# The play set's puppy at the middle of each clip its scene plays, as the
# pet scene's frame test draws it, into pet-clips/ for the contact sheet.
if [ -z "${PLAY_SHOTS_ONLY:-}" ] || [[ " $PLAY_SHOTS_ONLY " == *" pet "* ]]; then
  cmake -S . -B build-release -DLARK_BUILD_TESTS=ON > /dev/null
  cmake --build build-release -j "$(nproc)" --target game_petscene_tests
  (cd build-release/game/petscene/tests && EGL_PLATFORM=surfaceless ./game_petscene_tests \
    --gtest_filter=EggFrameTest.ThePlaySetsPuppyTakesEachClipsPoseAtItsMiddle > /dev/null)
  mkdir -p "$out/pet-clips"
  cp build-release/game/petscene/tests/pet_clip_*.png "$out/pet-clips/"
fi
# Debian's own Python, which python3-numpy and python3-pil serve.
/usr/bin/python3 scripts/check-play-shots.py "$out"
