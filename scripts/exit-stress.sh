#!/usr/bin/env bash
# Runs the program RUNS times headless at 320 x 240 on Mesa's software
# renderer (small frames cost little, so start-up, five frames and the
# tear-down follow each other fast) and checks that every run exits cleanly: code 0,
# no sanitizer report, nothing written into the shipped data folder. Then it
# crashes one run after its first frame (SIGQUIT, which dumps core) and checks
# that the run worked in its user folder, its core file there, and left the
# data folder as it was.
# Prints its figures; exits 1 when any run was not clean.
#
#   scripts/exit-stress.sh PROGRAM [RUNS [JOBS]]
#
# RUNS defaults to 300, JOBS (runs at a time) to 4. PROGRAM is a build's
# larkhollow; its data folder is the one beside it.
set -uo pipefail

program=${1:?usage: exit-stress.sh PROGRAM [RUNS [JOBS]]}
runs=${2:-300}
jobs=${3:-4}
program=$(realpath "$program")
data="$(dirname "$program")/data"
here=$(dirname "$(realpath "$0")")
[ -x "$program" ] || { echo "exit-stress: no program at $program" >&2; exit 2; }
[ -d "$data" ] || { echo "exit-stress: no data folder at $data" >&2; exit 2; }

# Not Mesa's no-op driver (GALLIUM_NOOP): on some heap layouts it crashes
# inside draws whose indices and client arrays are all in range, which the
# software renderer draws cleanly.
export EGL_PLATFORM=surfaceless MESA_GLES_VERSION_OVERRIDE=2.0
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1:allocator_may_return_null=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
export LSAN_OPTIONS="suppressions=$here/../cmake/lsan-system.supp:print_suppressions=0"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

listing() { (cd "$data" && find . -printf '%p %s %T@\n' | sort); }
listing > "$work/data-before"

# One run: its own user folder; prints "ok" or what went wrong.
one_run() {
    local i=$1 user="$work/user.$1" out="$work/out.$1"
    "$program" --headless --country GB --frames 5 --size 320x240 --user-dir "$user" > "$out" 2>&1
    local code=$?
    if [ $code -ne 0 ]; then
        echo "run $i: exit code $code"
    elif grep -qE 'ERROR: (Address|Leak)Sanitizer|WARNING: ThreadSanitizer|runtime error' "$out"; then
        echo "run $i: sanitizer report"
    else
        echo "run $i: ok"
        rm -rf "$user" "$out"
        return
    fi
    # The first lines of the report, for the log.
    grep -m 12 -E 'Sanitizer|SUMMARY|#[0-9] |runtime error' "$out" | sed "s/^/  run $i: /"
    rm -rf "$user"
}
export -f one_run
export program work

start=$(date +%s.%N)
seq 1 "$runs" | xargs -P "$jobs" -I{} bash -c 'one_run {}' > "$work/results"
end=$(date +%s.%N)
clean=$(grep -c ': ok$' "$work/results")
failed=$((runs - clean))
grep -v ': ok$' "$work/results" | head -60

# A run that crashes after its first frame. The sanitizers keep a crashing
# process from dumping core unless told otherwise: this run is, so the core
# file really lands where the process works.
crash_user="$work/crash-user"
crash_out="$work/crash-out"
(
    ulimit -c unlimited 2> /dev/null || true
    export ASAN_OPTIONS="$ASAN_OPTIONS:disable_coredump=0" TSAN_OPTIONS="$TSAN_OPTIONS:disable_coredump=0"
    exec "$program" --headless --country GB --frames 1000000 --size 320x240 --user-dir "$crash_user" > "$crash_out" 2>&1
) &
pid=$!
crash_ok=1
for _ in $(seq 1 600); do
    grep -q 'first frame' "$crash_out" 2> /dev/null && break
    kill -0 $pid 2> /dev/null || break
    sleep 0.1
done
cwd=$(readlink "/proc/$pid/cwd" 2> /dev/null || true)
if ! grep -q 'first frame' "$crash_out" 2> /dev/null; then
    echo "crash run: no first frame"
    crash_ok=0
elif [ "$cwd" != "$(realpath "$crash_user")" ]; then
    echo "crash run: works in '$cwd', not in its user folder $crash_user"
    crash_ok=0
fi
kill -QUIT $pid 2> /dev/null
{ wait $pid; } 2> /dev/null
crash_code=$?
if [ $crash_code -lt 128 ]; then
    echo "crash run: ended with code $crash_code instead of by its signal"
    crash_ok=0
fi
cores=$(find "$crash_user" -maxdepth 1 -name 'core*' | wc -l)
# Where the kernel writes core files into the crashing process's working
# folder (a plain file name as the pattern) and lets it, one is expected there.
pattern=$(cat /proc/sys/kernel/core_pattern 2> /dev/null || echo '|')
if [ "$crash_ok" = 1 ] && [ "$cores" -eq 0 ] && [[ $pattern != '|'* && $pattern != */* ]] &&
    [ "$(ulimit -Hc)" != 0 ]; then
    echo "crash run: no core file in its user folder (core pattern '$pattern')"
    crash_ok=0
fi

listing > "$work/data-after"
data_ok=1
if ! cmp -s "$work/data-before" "$work/data-after"; then
    echo "the data folder changed:"
    diff "$work/data-before" "$work/data-after" | head -20
    data_ok=0
fi

awk -v runs="$runs" -v clean="$clean" -v failed="$failed" -v jobs="$jobs" -v s="$start" -v e="$end" \
    'BEGIN { printf "exit-stress: %d runs (%d at a time), %d clean, %d not clean, %.1f s, %.2f s a run\n",
             runs, jobs, clean, failed, e - s, (e - s) * jobs / runs }'
echo "exit-stress: crashed run: ended by signal $((crash_code > 128 ? crash_code - 128 : 0)), worked in its user folder: $([ $crash_ok = 1 ] && echo yes || echo no), core files there: $cores; data folder unchanged: $([ $data_ok = 1 ] && echo yes || echo no)"
[ "$failed" -eq 0 ] && [ $crash_ok = 1 ] && [ $data_ok = 1 ]
