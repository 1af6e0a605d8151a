#!/bin/bash
# A save file that is there but does not read is kept aside, never written
# over: each of the 19 save files below, saved by a finished run and damaged
# each of 11 ways, then a run on that folder must end well, log each file it
# kept aside, and leave each there byte for byte. The ways: empty, cut in half, last byte cut,
# only the first 5 bytes left, all bytes garbage, a huge count, a 3 GiB
# sparse file, another save's bytes, a flipped bit in the first record's
# name, one bit flipped halfway (data the format still reads: the file's
# check tells), a folder in its place.
# One run per way damages a whole group of files at once: the files of a
# group are read whatever the others hold, so none hides another's damage
# (the log must name each of them). The settings are a group of their own:
# without them the intro story starts, and the town is not read.
# The first run starts at START (ms) with the files of the folder TOLD (the
# intro story told, the day's reward collected at START) and the player's
# stored items, gifts, collection and achievements that LARKTOOL builds from
# USERS; the runs on its damaged saves a minute later.
# With CHECKS "removed" the check files of the first run are deleted before
# the damage, as older builds left their saves: each file is then judged by
# its format alone, and a damage the format cannot tell from data must read as
# data (see reads_as_data) rather than as no file.
# With CHECKS "damaged" every file stays as the first run saved it and only
# its check file is damaged, each kind for every checked file in one run:
# each file must be read, not kept aside, the check's damage logged, and a
# file the run saves again must carry a sound check that matches it. KINDS
# (all eleven unless given) picks the kinds.
# check-damaged-saves.sh PROGRAM DATA WORK TOLD START LARKTOOL USERS [CHECKS [KINDS]]
set -u
program=$1 data=$2 work=$3 told=$4 start=$5 larktool=$6 users=$7 checks=${8:-kept}
kinds=${9:-empty half lastcut head garbage count sparse other name flip folder}
rm -rf "$work" && mkdir -p "$work"
fail() { echo "FAIL: $*"; exit 1; }
run() {  # run USERDIR NAME START FRAMES
    "$program" --headless --country GB --size 64x48 --frames "$4" --draw-every 8 --start-time "$3" --user-dir "$1" \
        --data "$data" > "$work/$2.out" 2> "$work/$2.err"
}

good=$work/good/documents
mkdir -p "$good" && cp "$told"/* "$good/"
for block in inventorydata:inventorydata-stored-items giftdata:giftdata-friend-and-care \
    collectiondata:collectiondata-two-items achievementsdata:achievementdata-progress; do
    "$larktool" save build "$users/${block#*:}.json" "$good/${block%%:*}" > /dev/null ||
        fail "larktool could not build ${block%%:*}"
done
run "$work/good" good "$start" 600 || fail "the first run failed: $(tail -5 "$work/good.err")"
groups=("gameplayer collectiondata inventorydata petfooddata achievementsdata trackingtimestamps giftdata
         purchases questdata gamemap1 hexmap avatar sessions level dailyrewardsdata externalquestdata gameoptions
         localpns" "gamesettings")
files=(${groups[*]})
for file in "${files[@]}"; do
    [ -s "$good/$file" ] || fail "the first run saved no \"$file\""
done
[ "$checks" = removed ] && rm -f "$good"/*.check
if [ "$checks" = damaged ]; then
    # The files that have a check, all in one run: none is kept aside, so none hides another.
    checked=()
    for file in "${files[@]}"; do [ -f "$good/$file.check" ] && checked+=("$file"); done
    [ ${#checked[@]} -gt 0 ] || fail "the first run saved no check file"
    groups=("${checked[*]}")
fi
# Without a check, these read as data: a bit flipped inside a value (a time
# or a count of the player's, a field id the record still reads), or inside a
# name the format leaves free (a session's, a setting's beside another).
reads_as_data() {  # reads_as_data KIND FILE
    [ "$checks" = removed ] || return 1
    case "$1 $2" in
        "flip gameplayer" | "flip collectiondata" | "flip inventorydata" | "flip gamemap1" | "flip hexmap" | \
            "name sessions" | "name gamesettings") return 0 ;;
    esac
    return 1
}
# Another save's bytes: the next file's (its check's, for a check).
other() {
    local i name=${1%.check} suffix=
    [ "$name" = "$1" ] || suffix=.check
    local list=("${files[@]}")
    [ -z "$suffix" ] || list=("${checked[@]}")
    for i in "${!list[@]}"; do
        [ "${list[$i]}" = "$name" ] && echo "$good/${list[$(((i + 1) % ${#list[@]}))]}$suffix"
    done
}
# Whether FILE's check file is sound and names FILE's content: its name, one
# or two sums of size and CRC-32, and the CRC-32 of those lines.
check_matches() {  # check_matches FILE
    python3 - "$1" << 'PYTHON'
import os, sys, zlib
path = sys.argv[1]
try:
    text = open(path + ".check", "rb").read().decode()
    data = open(path, "rb").read()
except (OSError, UnicodeDecodeError):
    sys.exit(1)
lines = text.split("\n")
if len(lines) < 5:
    sys.exit(1)
head, name, sums, own = lines[0], lines[1], lines[2:-2], lines[-2]
ok = (head == "check 2" and name == os.path.basename(path) and lines[-1] == "" and 1 <= len(sums) <= 2
      and own == "sum %08x" % zlib.crc32(text[:text.rfind("sum ")].encode())
      and "%d %08x" % (len(data), zlib.crc32(data)) in sums)
sys.exit(0 if ok else 1)
PYTHON
}
edit() {  # edit FILE PYTHON: the bytes b of FILE changed by PYTHON
    python3 -c "import sys; b = bytearray(open(sys.argv[1], 'rb').read()); $2; open(sys.argv[1], 'wb').write(b)" "$1"
}
damage() {  # damage KIND FILE
    case $1 in
        empty) : > "$2" ;;
        half) edit "$2" 'b = b[:len(b) // 2]' ;;
        lastcut) edit "$2" 'b = b[:-1]' ;;
        head) edit "$2" 'b = b[:5]' ;;
        garbage) edit "$2" 'b = bytearray(b"Z" * len(b))' ;;
        count) edit "$2" 'b[0:4] = bytes(x ^ 0xFF for x in b[0:4])' ;;
        sparse) truncate -s 3G "$2" ;;
        other) cp "$(other "$(basename "$2")")" "$2" ;;
        # A record database's first key name starts after the count and its length.
        name) edit "$2" 'b[7] ^= 4' ;;
        flip) edit "$2" 'b[len(b) // 2] ^= 4' ;;
        folder) rm "$2" && mkdir "$2" ;;
    esac
}
count=0
data_cells=0
rewritten=0
unsaved=
runs=0
for kind in $kinds; do
    for g in "${!groups[@]}"; do
        name=$kind-$g
        user=$work/$name
        cp -r "$work/good" "$user"
        for file in ${groups[$g]}; do
            saved=$user/documents/$file
            [ "$checks" = damaged ] && saved=$saved.check
            damage "$kind" "$saved"
            [ "$kind" = sparse ] || [ "$kind" = folder ] || cp "$saved" "$work/$name-$file.bytes"
        done
        # By refresh 200 the own town shows; the orderly end then saves what the run read.
        run "$user" "$name" $((start + 60000)) 300 || fail "$name: the run failed: $(tail -5 "$work/$name.err")"
        runs=$((runs + 1))
        for file in ${groups[$g]}; do
            saved=$user/documents/$file
            if [ "$checks" = damaged ]; then
                # Read, never kept aside; the check's damage said; a file saved again checked anew.
                ! grep -q "\"$saved\" .*kept aside as \"$saved.damaged\"" "$work/$name.err" ||
                    fail "$kind $file: kept aside beside a damaged check"
                [ -f "$saved" ] || fail "$kind $file: the file is gone"
                grep -q "save: \"$saved\" has " "$work/$name.err" ||
                    fail "$kind $file: the damaged check was not logged: $(grep save: "$work/$name.err")"
                if check_matches "$saved"; then
                    rewritten=$((rewritten + 1))
                else
                    cmp -s "$saved" "$good/$file" || fail "$kind $file: saved again without a check that matches"
                    [[ " $unsaved " == *" $file "* ]] || unsaved="$unsaved $file"
                fi
                count=$((count + 1))
                continue
            fi
            # What the game saves when it starts without the file: every file
            # is kept aside in the first kind's runs.
            if [ "$kind" = empty ] && [ -f "$saved" ]; then cp "$saved" "$work/fresh-$file"; fi
            if reads_as_data "$kind" "$file"; then
                ! grep -q "save: \"$saved\"" "$work/$name.err" || fail "$kind $file: read as damaged"
                [ -f "$saved" ] && [ ! -e "$saved.damaged" ] || fail "$kind $file: the file was moved"
                [ -f "$work/fresh-$file" ] || fail "$kind $file: a start without it saved none to compare"
                ! cmp -s "$saved" "$work/fresh-$file" ||
                    fail "$kind $file: taken for no file: the game saved what it saves without one"
                count=$((count + 1))
                data_cells=$((data_cells + 1))
                continue
            fi
            grep -q "\"$saved\" .*kept aside as \"$saved.damaged\"" "$work/$name.err" ||
                fail "$kind $file: the log does not say it was kept aside: $(grep save: "$work/$name.err")"
            case $kind in
                sparse) [ "$(stat -c %s "$saved.damaged")" = $((3 << 30)) ] || fail "$kind $file: the kept file changed" ;;
                folder) [ -d "$saved.damaged" ] || fail "$kind $file: the folder was not kept aside" ;;
                *) cmp -s "$saved.damaged" "$work/$name-$file.bytes" || fail "$kind $file: the kept file is not the damaged one" ;;
            esac
            count=$((count + 1))
        done
        rm -rf "$user"
    done
done
if [ "$checks" = damaged ]; then
    echo "$count damaged checks in $runs runs: $count files read whole, $rewritten saved again with a new check" \
        "(the run does not save:${unsaved:- none})"
else
    echo "$count damaged saves in $runs runs: $((count - data_cells)) kept aside byte for byte, $data_cells read as data"
fi
