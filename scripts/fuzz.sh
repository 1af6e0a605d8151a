#!/usr/bin/env bash
# Builds the libFuzzer targets of every reader of outside content with clang
# in build-fuzz/, seeds each corpus (scripts/fuzz-seed.sh: files larktool
# makes from the descriptions in scripts/fuzz-seeds/), and runs the targets
# one after the other. The sanitizer test build replays the same seeds through
# every target as tests; this script is for the long runs. Crashes are kept as build-fuzz/artifacts/
# TARGET-crash-*; the log of each run is build-fuzz/logs/TARGET.log.
#
# Usage: scripts/fuzz.sh [--each] [--jobs N] [SECONDS] [TARGET...]
#   SECONDS   time shared equally by the targets run (default 300); with
#             --each, the time of every target
#   TARGET    any name of scripts/fuzz-targets.txt, where each target's
#             reader is said (default: all of them)
#   --jobs N  libFuzzer jobs per target (default 1)
# The build uses LARK_FUZZ_BUILD_JOBS parallel jobs (default 3). Exits 1 when
# a target found a crash or ran no input, 2 when there is no target to run.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  echo "fuzz.sh needs clang and libFuzzer: scripts/install-deps.sh (clang libclang-rt-14-dev)" >&2
  exit 1
fi

EACH=0
JOBS=1
while [ $# -gt 0 ]; do
  case "$1" in
    --each) EACH=1; shift ;;
    --jobs) JOBS=$2; shift 2 ;;
    *) break ;;
  esac
done
RUN_SECONDS=${1:-300}
shift || true

# Each target's short name and its binary under build-fuzz/: scripts/fuzz-targets.txt.
declare -A BINARY=()
while read -r name binary; do
  case "$name" in ''|'#'*) continue ;; esac
  BINARY[$name]=$binary
done < scripts/fuzz-targets.txt
mapfile -t ALL < <(printf '%s\n' "${!BINARY[@]}" | sort)
TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then TARGETS=("${ALL[@]}"); fi
if [ ${#TARGETS[@]} -eq 0 ]; then
  echo "fuzz.sh: no target to run" >&2
  exit 2
fi
for t in "${TARGETS[@]}"; do
  if [ -z "${BINARY[$t]:-}" ]; then
    echo "fuzz.sh: unknown target '$t' (targets: ${ALL[*]})" >&2
    exit 2
  fi
done

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DLARK_FUZZ=ON -DLARK_BUILD_TESTS=OFF >/dev/null
build_targets=(larktool aurik_test_sounds)
for t in "${TARGETS[@]}"; do build_targets+=("$(basename "${BINARY[$t]}")"); done
cmake --build build-fuzz -j "${LARK_FUZZ_BUILD_JOBS:-3}" --target "${build_targets[@]}"

mkdir -p build-fuzz/logs build-fuzz/artifacts

if [ "$EACH" -eq 1 ]; then
  share=$RUN_SECONDS
else
  share=$(( RUN_SECONDS / ${#TARGETS[@]} ))
  if [ "$share" -lt 1 ]; then share=1; fi
fi
parallel=()
# With several jobs libFuzzer writes one fuzz-N.log per job into the working folder.
if [ "$JOBS" -gt 1 ]; then parallel=(-jobs="$JOBS" -workers="$JOBS"); fi

failed=0
summary=()
for t in "${TARGETS[@]}"; do
  corpus=$PWD/build-fuzz/corpus/$t
  mkdir -p "$corpus"
  scripts/fuzz-seed.sh build-fuzz "$t" "$corpus"
  echo "fuzzing $t for ${share}s with ${JOBS} job(s)"
  log=build-fuzz/logs/$t.log
  set +e
  ( cd build-fuzz &&
    ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:allocator_may_return_null=1:intercept_tls_get_addr=0 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      "${BINARY[$t]}" "corpus/$t" -max_total_time="$share" -max_len=65536 -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="artifacts/$t-" "${parallel[@]}" ) > "$log" 2>&1
  code=$?
  set -e
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  if [ "$code" -eq 0 ] && [ "${runs:-0}" -eq 0 ]; then
    # A target that executed nothing tested nothing.
    result="FAILED (no input ran, see $log)"
    failed=1
  elif [ "$code" -eq 0 ]; then
    result=clean
  else
    result="FAILED (exit $code, see $log)"
    failed=1
  fi
  summary+=("$(printf '%-10s %6ss %12s runs  %s' "$t" "$share" "${runs:-?}" "$result")")
done

echo
echo "target       time         runs  result"
printf '%s\n' "${summary[@]}"
exit "$failed"
