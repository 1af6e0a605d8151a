#!/bin/bash
# Runs the program RUNS times (JOBS at a time) headless on Mesa's no-op driver
# (GALLIUM_NOOP: every call is taken, nothing is drawn, and the driver works
# on a thread of its own), each for one frame in a user folder of its own,
# and fails on any run that does not end with code 0: a crash, a sanitizer
# report. The driver's threaded path reads the arrays a draw names later and
# around them, which the software renderer does not: a draw handing it memory
# the engine reuses shows here first.
# check-noop-driver-runs.sh PROGRAM DATA WORK [RUNS [JOBS]]
set -u
program=$1 data=$2 work=$3 runs=${4:-50} jobs=${5:-3}
rm -rf "$work" && mkdir -p "$work"
export GALLIUM_NOOP=true
# The no-op driver's own allocations are never freed (no display is
# terminated): the leak checker's verdict belongs to the runs on the
# software renderer.
export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1}:detect_leaks=0"

one_run() {
    local i=$1
    "$program" --headless --country GB --frames 1 --user-dir "$work/user.$i" --data "$data" \
        > "$work/out.$i" 2>&1
    local code=$?
    if [ $code -eq 0 ]; then
        echo "run $i: ok"
        rm -rf "$work/user.$i" "$work/out.$i"
    else
        echo "run $i: exit code $code"
    fi
}
export -f one_run
export program data work

seq 1 "$runs" | xargs -P "$jobs" -I{} bash -c 'one_run {}' > "$work/results"
failed=$(grep -vc ': ok$' "$work/results")
if [ "$failed" -ne 0 ]; then
    grep -v ': ok$' "$work/results"
    for out in "$work"/out.*; do
        echo "== $out"
        grep -m 12 -E 'Sanitizer|SUMMARY|#[0-9] |runtime error|Segmentation' "$out"
    done
    echo "FAIL: $failed of $runs runs on the no-op driver did not end cleanly"
    exit 1
fi
echo "$runs runs on the no-op driver ended cleanly"
