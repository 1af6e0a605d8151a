#!/usr/bin/env bash
# The kill matrix (larkhollow/tests/KillMatrixRun.cpp), outside the test
# command: the frog pond's play, the minigames' milestone from the worm
# garden on, the shop script (scripts/shop-buys.txt) and the launcher's whirl
# purchase (scripts/whirl-buy.txt), each killed at
# LARK_KILLS random refreshes (50) and at every durable step of its saves,
# each kill followed by a start on what it left. JOBS processes (4) each run
# a slice of every row; their figures are summed here: per row the kills
# tried, the restarts that held neither or both of an action's prize and
# price where the other was due (mismatches), the restarts that found a
# save unreadable, and how many restarts held the state after 0, 1, 2...
# of the row's actions. The random refreshes' seed is printed; LARK_KILL_SEED
# repeats a run; GTEST_FILTER picks rows (KillMatrix.Shop* ...). A Release tree (-DCMAKE_BUILD_TYPE=Release
# -DLARK_BUILD_TESTS=ON) runs it in minutes; the sanitizer tree in hours.
# Passes or fails as the matrix does.
#   scripts/kill-matrix.sh [BUILD] [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build-test}" && pwd)
jobs=${2:-4}
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=0:allocator_may_return_null=1:intercept_tls_get_addr=0}
export EGL_PLATFORM=surfaceless MESA_GLES_VERSION_OVERRIDE=2.0 LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true
cmake --build "$build" -j "$jobs" --target larkhollow_kill_matrix >/dev/null
export LARK_KILL_SEED=${LARK_KILL_SEED:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}
echo "kill-matrix: seed $LARK_KILL_SEED, $jobs slices"
# LARK_KILL_LOGS keeps each slice's log there; else they go with the run.
if [ -n "${LARK_KILL_LOGS:-}" ]; then
    logs=$LARK_KILL_LOGS
    mkdir -p "$logs"
else
    logs=$(mktemp -d)
    trap 'rm -rf "$logs"' EXIT
fi
started=$SECONDS
pids=()
for ((j = 0; j < jobs; ++j)); do
    LARK_KILL_SLICE="$j/$jobs" "$build/larkhollow/tests/larkhollow_kill_matrix" >"$logs/slice-$j.log" 2>&1 &
    pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
# Each row's figures summed over the slices, in the order the rows ran.
cat "$logs"/slice-*.log | awk -F'\t' '
    $1 == "kill-matrix" {
        if (!($2 in tried)) order[++rows] = $2
        tried[$2] += $3; mismatches[$2] += $4; unreadable[$2] += $5
        n = split($6, s, ",")
        for (i = 1; i <= n; ++i) states[$2, i] += s[i]
        if (n > width[$2]) width[$2] = n
    }
    END {
        for (r = 1; r <= rows; ++r) {
            row = order[r]; at = ""
            for (i = 1; i <= width[row]; ++i) at = at (i > 1 ? " " : "") states[row, i]
            printf "%-55s tried %4d  mismatches %d  unreadable %d  restarts by state: %s\n",
                   row, tried[row], mismatches[row], unreadable[row], at
        }
    }'
grep -h "durable steps from" "$logs"/slice-0.log || true
# The whirl charges apart from the round's state, summed over the slices.
cat "$logs"/slice-*.log | awk '/whirl charges apart/ {
        split($0, a, ": "); row = a[1]; if (!(row in r)) order[++n] = row
        r[row] += $(NF - 2); s[row] += $NF
    }
    END { for (i = 1; i <= n; ++i) printf "%s: whirl charges apart from the round: %d and %d\n", order[i], r[order[i]], s[order[i]] }'

if [ "$status" != 0 ]; then
    grep -h -B2 -A12 "Failure" "$logs"/slice-*.log | head -200 || true
    echo "kill-matrix: FAILED"
fi
echo "kill-matrix: $((SECONDS - started)) s"
exit $status
