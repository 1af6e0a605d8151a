#!/bin/bash
# Every orderly end of a run saves the town ("gamemap1"): the last of
# --frames, and SIGTERM or SIGINT once the player's own town is loaded.
# Each run starts at START (ms) with the files of the folder TOLD (the intro
# story told, the day's reward collected at START).
# check-orderly-end.sh PROGRAM DATA WORK TOLD START
set -u
program=$1 data=$2 work=$3 told=$4 start=$5
rm -rf "$work" && mkdir -p "$work"
fail() { echo "FAIL: $*"; exit 1; }
told() { mkdir -p "$1/documents" && cp "$told"/* "$1/documents/"; }

told "$work/frames"
"$program" --headless --country GB --size 64x48 --frames 600 --start-time "$start" --user-dir "$work/frames" --data "$data" \
    > "$work/frames.out" 2> "$work/frames.err" || fail "the run to 600 frames failed: $(cat "$work/frames.err")"
[ -s "$work/frames/documents/gamemap1" ] || fail "a run ended by --frames did not save the town"

for signal in TERM INT; do
    user="$work/$signal"
    told "$user"
    # No frame limit: the run goes on until the signal.
    "$program" --verbose --headless --country GB --size 64x48 --start-time "$start" --user-dir "$user" --data "$data" \
        > "$work/$signal.out" 2> "$work/$signal.err" &
    pid=$!
    # The loading of the own town has finished.
    for _ in $(seq 1 1200); do
        [ "$(grep -c "INFO: successfully loaded" "$work/$signal.err")" -ge 1 ] && break
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.1
    done
    [ "$(grep -c "INFO: successfully loaded" "$work/$signal.err")" -ge 1 ] || {
        kill -KILL "$pid" 2> /dev/null
        fail "the own town did not load: $(tail -5 "$work/$signal.err")"
    }
    kill -"$signal" "$pid"
    wait "$pid"
    code=$?
    [ "$code" -eq 0 ] || fail "SIG$signal: exit code $code: $(tail -5 "$work/$signal.err")"
    [ -s "$user/documents/gamemap1" ] || fail "SIG$signal did not save the town"
done
echo "every orderly end saved the town"
