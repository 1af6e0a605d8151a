#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test. A second, small build runs
# the thread tests under ThreadSanitizer, which cannot share a build with ASan.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# Every include against the dependency graph (cmake/layers.txt), and every
# source in the one format (.clang-format), before building.
python3 scripts/check-includes.py
bash scripts/check-format.sh

JOBS=$(nproc)
# -Og with line tables: half the compile time of -O1 -g on these sanitizer
# builds, with tests about as fast and line numbers still in every report.

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1" \
  -DLARK_SANITIZE=ON -DLARK_BUILD_TESTS=ON
cmake --build build-test -j "$JOBS"
(cd build-test && ctest --output-on-failure -j "$JOBS")

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1" \
  -DLARK_TSAN=ON -DLARK_BUILD_TESTS=ON
cmake --build build-tsan -j "$JOBS" --target tsan_tests
(cd build-tsan && ctest --output-on-failure -j "$JOBS")
