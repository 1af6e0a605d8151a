#!/usr/bin/env bash
# Builds the benchmark programs in a Release build (build-bench/, -j3) and runs
# every one of them. Arguments go to each program, e.g.
#   scripts/bench.sh --benchmark_filter=NameTable
#   scripts/bench.sh --benchmark_format=json > figures.json
# Figures from a shared machine wobble: compare runs made side by side.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${LARK_BENCH_BUILD:-build-bench}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLARK_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j 3 --target benchmarks

while read -r program; do
  [ -n "$program" ] || continue
  echo "== $(basename "$program")" >&2
  # Some benchmarks open a headless GL context.
  EGL_PLATFORM=surfaceless MESA_GLES_VERSION_OVERRIDE=2.0 "$program" "$@"
done < "$BUILD/benchmarks.txt"
