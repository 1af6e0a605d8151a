#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test. A second, small build runs
# the thread tests under ThreadSanitizer, which cannot share a build with ASan;
# a third runs the unit tests without sanitizers, optimized (Release).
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
(cd build-test && ctest --output-on-failure -j "$JOBS")
phase "its tests"

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1" \
  -DLARK_TSAN=ON -DLARK_BUILD_TESTS=ON
cmake --build build-tsan -j "$JOBS" --target tsan_tests
phase "the ThreadSanitizer build"
(cd build-tsan && ctest --output-on-failure -j "$JOBS")
phase "its tests"

# The unit tests once more without sanitizers, optimized: a fault that shows
# only when freed memory is reused at once (AddressSanitizer holds it back)
# shows here. -O1 compiles in about 60% of the time of -O3 and reuses memory
# the same; the program runs are left out, what they add is the sanitizers'
# watch.
cmake -S . -B build-release-tests -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" \
  -DLARK_BUILD_TESTS=ON
cmake --build build-release-tests -j "$JOBS" --target unit_tests
phase "the Release build"
(cd build-release-tests && ctest --output-on-failure -j "$JOBS" -L unit)
phase "its unit tests"
