#!/usr/bin/env bash
# Fails, listing them, when any of the project's own C++ sources differs from
# what clang-format makes of it under the root .clang-format. Fix with
# `clang-format -i FILE...`.
set -euo pipefail
cd "$(dirname "$0")/.."

CLANG_FORMAT=${CLANG_FORMAT:-clang-format}
# Every tracked C++ source is the project's own: third-party code comes from
# Debian packages and is never checked in.
mapfile -d '' files < <(git ls-files -z -- '*.h' '*.cpp')

# The names of the files that would change, one line each: every batch's
# report is reduced to names inside its own process, so parallel batches
# cannot interleave within a line.
unformatted=$(printf '%s\0' "${files[@]}" |
  xargs -0 -n 40 -P "${JOBS:-$(nproc)}" sh -c \
    '"$0" --dry-run "$@" 2>&1 | sed -n "s/^\([^:]*\):[0-9]*:[0-9]*: warning: .*/\1/p" | sort -u' \
    "$CLANG_FORMAT" | sort -u)

if [ -n "$unformatted" ]; then
  echo "clang-format would change these files (fix: clang-format -i FILE...):" >&2
  echo "$unformatted" | sed 's/^/  /' >&2
  exit 1
fi
echo "clang-format: ${#files[@]} files clean"
