#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test (the unit tests with freed
# memory reused at once, cmake/Lark.cmake). A second, small build runs the
# thread tests under ThreadSanitizer, which cannot share a build with ASan.
set -euo pipefail
cd "$(dirname "$0")/.."

# The art packages too: the test build checks the play set's art table and
# draws from each of its packages (play_art_coverage).
bash scripts/install-deps.sh --play-art

# Every include against the dependency graph (cmake/layers.txt), and every
# source in the one format (.clang-format), before building.
python3 scripts/check-includes.py
bash scripts/check-format.sh

JOBS=$(nproc)

# Each phase says how long it took and the CPU time its processes used (user
# and system), so the build and the tests can be told apart, and the time on
# fewer cores estimated.
times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT
# Sets cpu to the seconds used so far by the finished children of this shell
# (`times` here, not in a subshell, which would count none of them).
children_cpu() {
  times >"$times_file"
  cpu=$(awk 'NR == 2 { n = 0; for (i = 1; i <= 2; i++) { split($i, t, "m"); n += t[1] * 60 + t[2] }
                       printf "%d", n }' "$times_file")
}
children_cpu
phase_start=$SECONDS
phase_cpu=$cpu
phase() {
  children_cpu
  echo "test.sh: $1 took $((SECONDS - phase_start)) s, $((cpu - phase_cpu)) s of CPU" >&2
  phase_start=$SECONDS
  phase_cpu=$cpu
}

# -Og with line tables: half the compile time of -O1 -g on these sanitizer
# builds, with tests about as fast and line numbers still in every report.
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1" \
  -DLARK_SANITIZE=ON -DLARK_BUILD_TESTS=ON
cmake --build build-test -j "$JOBS"
phase "the AddressSanitizer build"

# The ThreadSanitizer build runs beside the AddressSanitizer tests at the
# lowest priority: it takes only the cores the tests leave idle (a test
# waiting on a child or a server, the last long tests), so on few cores most
# of it costs no time of its own.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1" \
  -DLARK_TSAN=ON -DLARK_BUILD_TESTS=ON >/dev/null
tsan_log=$(mktemp)
# In a process group of its own, so a failing test stops all of it.
trap 'rm -f "$times_file" "$tsan_log"; [ -z "${tsan_build:-}" ] || kill -- "-$tsan_build" 2>/dev/null || true' EXIT
setsid nice -n 19 cmake --build build-tsan -j "$JOBS" --target tsan_tests >"$tsan_log" 2>&1 &
tsan_build=$!
(cd build-test && ctest --output-on-failure -j "$JOBS")
# A phase counts the CPU of the processes that ended in it: the
# ThreadSanitizer build's lands in whichever phase it ends.
phase "its tests and the ThreadSanitizer build beside them"
tsan_failed=0
wait "$tsan_build" || tsan_failed=1
tsan_build=
cat "$tsan_log"
if [ "$tsan_failed" = 1 ]; then
  echo "test.sh: the ThreadSanitizer build failed" >&2
  exit 1
fi
phase "the rest of the ThreadSanitizer build"
(cd build-tsan && ctest --output-on-failure -j "$JOBS")
phase "its tests"
