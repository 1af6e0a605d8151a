#!/usr/bin/env bash
# The whole damaged-save matrix in the running program: every save file the
# game writes, damaged each of eleven ways with its check file kept, without
# check files (as older builds left them), and in its check file alone
# (larkhollow/tests/check-damaged-saves.sh). The test command runs the first
# two whole and the third for two kinds; this runs all three whole and prints
# each one's figures and time. Needs a tests build (default build-test, as
# scripts/test.sh makes it); passes or fails as the script does.
#   scripts/damaged-save-matrix.sh [BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build-test}" && pwd)  # the game logs absolute paths
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=0:allocator_may_return_null=1:intercept_tls_get_addr=0}
export EGL_PLATFORM=surfaceless MESA_GLES_VERSION_OVERRIDE=2.0 LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true
status=0
for checks in kept removed damaged; do
    started=$(date +%s.%N)
    if out=$(bash larkhollow/tests/check-damaged-saves.sh "$build/larkhollow/larkhollow" "$build/larkhollow/data" \
        "$build/damaged-save-matrix/$checks" "$build/larkhollow/tests/users/story-told" 1800000000000 \
        "$build/tools/larktool/larktool" larkhollow/tests/users "$checks" 2>&1); then
        verdict=passed
    else
        verdict=FAILED
        status=1
    fi
    seconds=$(echo "$(date +%s.%N) - $started" | bc)
    printf '%-8s %-6s %6.1f s  %s\n' "$checks" "$verdict" "$seconds" "$(echo "$out" | tail -1)"
done
exit $status
