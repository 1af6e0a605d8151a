#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer in build-fuzz/ and runs each:
# the stream target on a corpus seeded by larktool, then the sound decoders'
# targets seeded with the generated tone. The normal g++ build is not involved.
# Usage: scripts/fuzz.sh [SECONDS] [JOBS]   (defaults: 300 seconds per target, 1 job)
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh needs clang: apt-get install clang libclang-rt-14-dev" >&2
  exit 1
fi

RUN_SECONDS=${1:-300}
JOBS=${2:-1}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DLARK_FUZZ=ON -DLARK_BUILD_TESTS=OFF
cmake --build build-fuzz -j 4 --target kesto_stream_fuzz larktool \
  aurik_wav_fuzz aurik_vorbis_fuzz aurik_musepack_fuzz aurik_test_sounds

corpus=build-fuzz/corpus/streams
seeds=build-fuzz/seeds
mkdir -p "$corpus" "$seeds/src/Sub"
larktool=build-fuzz/tools/larktool/larktool
fuzz=build-fuzz/master_libs/Kesto/fuzz/kesto_stream_fuzz

# Seeds: libraries with stored and packed entries, and LZMA-alone files.
( cd "$seeds" &&
  printf 'hello stored entry\n' > src/a.txt &&
  for i in $(seq 1 40); do echo "row $i of a table that packs well"; done > src/Sub/Table.CSV &&
  printf '\x5d\x00\x00' > src/three &&
  "../../$larktool" lib create ../corpus/streams/stored.lib src/a.txt src/Sub/Table.CSV src/three &&
  "../../$larktool" lib create ../corpus/streams/packed.lib --lzma src/a.txt src/Sub/Table.CSV &&
  "../../$larktool" lzma pack src/Sub/Table.CSV ../corpus/streams/table.lzma )

echo "fuzzing for ${RUN_SECONDS}s with ${JOBS} job(s)"
parallel=()
# With several jobs libFuzzer writes one fuzz-N.log per job into the working folder.
if [ "$JOBS" -gt 1 ]; then parallel=(-jobs="$JOBS" -workers="$JOBS"); fi
cd build-fuzz
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:allocator_may_return_null=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  master_libs/Kesto/fuzz/kesto_stream_fuzz corpus/streams -max_total_time="$RUN_SECONDS" -max_len=65536 \
  -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix=crash- "${parallel[@]}"

# The sound decoders, each seeded with the tone in its format.
for pair in wav:wav vorbis:ogg musepack:mpc; do
  target=${pair%%:*}
  mkdir -p "corpus/$target"
  cp "lib/aurik/src/testsounds/tone.${pair##*:}" "corpus/$target/"
  echo "fuzzing aurik_${target}_fuzz for ${RUN_SECONDS}s"
  ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:allocator_may_return_null=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "lib/aurik/src/fuzz/aurik_${target}_fuzz" "corpus/$target" -max_total_time="$RUN_SECONDS" -max_len=262144 \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="crash-$target-" "${parallel[@]}"
done
