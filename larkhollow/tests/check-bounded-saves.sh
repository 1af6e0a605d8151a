#!/bin/bash
# Saves that read whole but hold values the game never writes, in the
# running program: each is kept aside byte for byte and logged, what is
# within bounds still loads, and the run ends well. LARKTOOL writes them from
# descriptions: pending popups with a level-up to level 1 beside one to
# level 2, options with a flag byte of 9, planned notifications with one of
# the sharing option (which plans none) beside one of the crops, all in the
# town's run; and, in a run of their own, settings with a language past the
# ten (the game asks for the language again, so the town is not loaded): the
# others are saved again at once, the intro story still told, and 42 is not.
# Each run starts at START (ms) with the files of the folder TOLD (the intro
# story told, the day's reward collected at START).
# check-bounded-saves.sh PROGRAM DATA WORK TOLD START LARKTOOL
set -u
program=$1 data=$2 work=$3 told=$4 start=$5 larktool=$6
rm -rf "$work" && mkdir -p "$work"
fail() { echo "FAIL: $*"; exit 1; }
build() {  # build VERB FILE JSON: FILE written by larktool from the description JSON
    echo "$3" > "$work/$(basename "$2").json"
    "$larktool" "$1" build "$work/$(basename "$2").json" "$2" > /dev/null || fail "larktool could not build $2"
    cp "$2" "$2.bytes"
}
run() {  # run NAME
    "$program" --headless --country GB --size 64x48 --frames 300 --start-time "$start" --user-dir "$work/$1" \
        --data "$data" > "$work/$1.out" 2> "$work/$1.err" || fail "$1: the run failed: $(tail -5 "$work/$1.err")"
}
kept() {  # kept NAME FILE: FILE was kept aside byte for byte, and the log says so
    local saved=$work/$1/documents/$2
    grep -q "save: \"$saved\" .*kept aside as \"$saved.damaged\"" "$work/$1.err" ||
        fail "$2: the log does not say it was kept aside: $(grep save: "$work/$1.err")"
    cmp -s "$saved.damaged" "$saved.bytes" || fail "$2: the kept file is not the one written"
}

town=$work/town/documents
mkdir -p "$town" && cp "$told"/* "$town/"
build save "$town/pendingpopupsdata" '{"block": "pendingpopupinfo", "popups": [
    {"tag": "LPOP", "fields": {"PopupType": 0, "Level": 1}}, {"tag": "LPOP", "fields": {"PopupType": 0, "Level": 2}}]}'
build save "$town/gameoptions" '{"block": "notificationOptions", "flags": [1, 0, 9, 1, 1]}'
build save "$town/localpns" '{"block": "scheduledpns", "entries": [
    {"kind": 4, "fireTime": 100, "repeatInterval": 0}, {"kind": 0, "fireTime": 200, "repeatInterval": 0}]}'
run town
for file in pendingpopupsdata gameoptions localpns; do kept town "$file"; done
# The game's own writes beside them: the first-start options, the log it plans.
[ -s "$town/gameoptions" ] || fail "gameoptions: the first-start options were not saved"
"$larktool" save dump "$town/gameoptions" | tr -d ' \n' | grep -q '"flags":\[0,0,1,0,1\]' ||
    fail "gameoptions: not the first-start options: $("$larktool" save dump "$town/gameoptions")"

settings=$work/settings/documents
mkdir -p "$settings" && cp "$told"/* "$settings/"
build db "$settings/gamesettings" '{"records": [{"key": "LaunchedFirstTime", "type": "int", "value": 0},
    {"key": "WasIntroStoryFinished", "type": "int", "value": 1}, {"key": "Language", "type": "int", "value": 42}]}'
run settings
kept settings gamesettings
dump=$("$larktool" db dump "$settings/gamesettings" | tr -d ' \n')
case $dump in
    *'"Language","type":"int","value":42'*) fail "gamesettings: the language past the ten was saved again: $dump" ;;
    *'"WasIntroStoryFinished","type":"int","value":1'*) ;;
    *) fail "gamesettings: the settings within bounds were not saved again: $dump" ;;
esac
echo "4 saves out of bounds in 2 runs: 4 kept aside byte for byte, the settings within bounds saved again"
