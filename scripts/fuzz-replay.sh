#!/usr/bin/env bash
# One fuzz target's seed replay, as the sanitizer test build runs it: writes
# the target's seeds (scripts/fuzz-seed.sh) into WORK afresh and feeds them to
# the target through the replay program.
# Usage: scripts/fuzz-replay.sh BUILD REPLAY SHORT_NAME CMAKE_TARGET WORK
set -euo pipefail
if [ $# -ne 5 ]; then
  echo "usage: scripts/fuzz-replay.sh BUILD REPLAY SHORT_NAME CMAKE_TARGET WORK" >&2
  exit 2
fi
rm -rf "$5"
"$(dirname "$0")/fuzz-seed.sh" "$1" "$3" "$5"
exec "$2" "$4" "$5"
