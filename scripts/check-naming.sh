#!/usr/bin/env bash
# Fails when a private or protected data member of the project's own code is
# not named m_camelCase (the .clang-tidy at the root). Runs clang-tidy with
# that one check over every project source of a configured build's compile
# database, test folders aside (a test fixture's members keep gtest's plain
# names): scripts/check-naming.sh [BUILD_DIR] (default build-test).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${1:-build-test}
RUN_CLANG_TIDY=${RUN_CLANG_TIDY:-run-clang-tidy}

if [ ! -f "$BUILD/compile_commands.json" ]; then
  echo "check-naming: no $BUILD/compile_commands.json; configure $BUILD first" >&2
  exit 2
fi

# clang reads the g++ compile lines; drop the one option it does not know.
DB=$(mktemp -d)
trap 'rm -rf "$DB"' EXIT
sed 's/ -fno-lifetime-dse//g' "$BUILD/compile_commands.json" >"$DB/compile_commands.json"

DIRS='(app|platform|lib|master_libs|renderer|datarecords|tools|game)'
start=$SECONDS
# Compiler diagnostics are the build's business (-w): only the naming counts.
if ! "$RUN_CLANG_TIDY" -quiet -p "$DB" -j "${JOBS:-$(nproc)}" -extra-arg=-w \
    -header-filter="^$ROOT/$DIRS/" "^$ROOT/$DIRS/(?!(.*/)?tests/).*\.cpp$" >"$DB/out.txt" 2>&1; then
  grep -E '^/.*(error|warning):' "$DB/out.txt" | sort -u >&2 || cat "$DB/out.txt" >&2
  echo "check-naming: members must be m_camelCase (see .clang-tidy)" >&2
  exit 1
fi
echo "check-naming: clean in $((SECONDS - start)) s"
