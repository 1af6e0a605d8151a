#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test. A second, small build runs
# the thread tests under ThreadSanitizer, which cannot share a build with ASan;
# a third runs the unit tests without sanitizers, optimized (Release).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# Every include against the dependency graph (cmake/layers.txt), and every
# source in the one format (.clang-format), before building.
python3 scripts/check-includes.py
bash scripts/check-format.sh

JOBS=$(nproc)

# Each phase says how long it took, so the build and the tests can be told apart.
phase_start=$SECONDS
phase() {
  echo "test.sh: $1 took $((SECONDS - phase_start)) s" >&2
  phase_start=$SECONDS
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
