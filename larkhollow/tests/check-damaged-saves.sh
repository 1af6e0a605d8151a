#!/bin/bash
# A save file that is there but does not read is kept aside, never written
# over: each record-database save of a finished run, damaged two ways, then
# a run on that folder must end well, log the file it kept aside, and leave
# it there byte for byte. The three ways: only the first 5 bytes left, all
# bytes garbage, one bit flipped halfway (data the format still reads: the
# file's check tells); the town every other way as well (empty, cut in
# half, last byte cut, a huge count, a flipped bit in a record name,
# another save's bytes, a 3 GiB sparse file, a folder in its place).
# The first run starts at START (ms) with the files of the folder TOLD (the
# intro story told, the day's reward collected at START); the runs on its
# damaged saves a minute later.
# check-damaged-saves.sh PROGRAM DATA WORK TOLD START
set -u
program=$1 data=$2 work=$3 told=$4 start=$5
rm -rf "$work" && mkdir -p "$work"
fail() { echo "FAIL: $*"; exit 1; }
run() {  # run USERDIR NAME START
    "$program" --headless --size 64x48 --frames 600 --start-time "$3" --user-dir "$1" --data "$data" \
        > "$work/$2.out" 2> "$work/$2.err"
}

mkdir -p "$work/good/documents" && cp "$told"/* "$work/good/documents/"
run "$work/good" good "$start" || fail "the first run failed: $(tail -5 "$work/good.err")"
files=(gameplayer petfooddata trackingtimestamps questdata gamemap1 hexmap avatar gamesettings sessions)
# The town, the most a player can lose, also takes every other kind of damage.
kinds() {
    echo head garbage flip
    [ "$1" = gamemap1 ] && echo empty half lastcut count name other sparse folder
}
edit() {  # edit FILE PYTHON: the bytes b of FILE changed by PYTHON
    python3 -c "import sys; b = bytearray(open(sys.argv[1], 'rb').read()); $2; open(sys.argv[1], 'wb').write(b)" "$1"
}
count=0
for file in "${files[@]}"; do
    [ -s "$work/good/documents/$file" ] || fail "the first run saved no \"$file\""
    for damage in $(kinds "$file"); do
        name=$file-$damage
        user=$work/$name
        cp -r "$work/good" "$user"
        saved=$user/documents/$file
        case $damage in
            head) head -c 5 "$work/good/documents/$file" > "$saved" ;;
            garbage) head -c "$(stat -c %s "$saved")" /dev/zero | tr '\0' 'Z' > "$saved.new" && mv "$saved.new" "$saved" ;;
            flip) edit "$saved" 'b[len(b) // 2] ^= 4' ;;
            empty) : > "$saved" ;;
            half) edit "$saved" 'b = b[:len(b) // 2]' ;;
            lastcut) edit "$saved" 'b = b[:-1]' ;;
            count) edit "$saved" 'b[0:4] = bytes(x ^ 0xFF for x in b[0:4])' ;;
            # The first key's name starts after the count and its length.
            name) edit "$saved" 'b[7] ^= 4' ;;
            other) cp "$user/documents/hexmap" "$saved" ;;
            sparse) truncate -s 3G "$saved" ;;
            folder) rm "$saved" && mkdir "$saved" ;;
        esac
        [ "$damage" = sparse ] || [ "$damage" = folder ] || cp "$saved" "$work/$name.bytes"
        run "$user" "$name" $((start + 60000)) || fail "$name: the run failed: $(tail -5 "$work/$name.err")"
        grep -q "\"$saved\" .*kept aside as \"$saved.damaged\"" "$work/$name.err" ||
            fail "$name: the log does not say what was kept aside: $(grep save: "$work/$name.err")"
        case $damage in
            sparse) [ "$(stat -c %s "$saved.damaged")" = $((3 << 30)) ] || fail "$name: the kept file changed" ;;
            folder) [ -d "$saved.damaged" ] || fail "$name: the folder was not kept aside" ;;
            *) cmp -s "$saved.damaged" "$work/$name.bytes" || fail "$name: the kept file is not the damaged one" ;;
        esac
        rm -rf "$user"
        count=$((count + 1))
    done
done
echo "$count damaged saves kept aside byte for byte"
