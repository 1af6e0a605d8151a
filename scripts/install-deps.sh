#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Idempotent: packages already present are skipped without touching apt.
# --play-art also installs the free art packages the play set's pictures are
# drawn from (data/art/playart.json, data/ART.md; the test command checks the
# table against them); --shots what scripts/play-shots.sh compares its shots
# with. The packages of the play set's sounds are installed always: the tests
# convert a recording of each.
set -euo pipefail

PACKAGES=(
  # build tools
  cmake ninja-build g++ pkg-config git lld
  # the format and naming checks (scripts/check-format.sh, check-naming.sh)
  clang-format clang-tidy
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # libraries of the system
  libboost-dev liblua5.1-0-dev libssl-dev libcurl4-openssl-dev libjsoncpp-dev
  libtinyxml-dev libprotobuf-dev protobuf-compiler zlib1g-dev libstb-dev
  libmpcdec-dev liblzma-dev
  # the loopback server (server/): HTTP(S) with TLS, its data file, and the
  # scanner its HTTPS listener is checked with (server/tests/tls-check.sh);
  # ICU for its look-alike names
  libcpp-httplib-dev libsqlite3-dev testssl.sh libicu-dev
  # platform layer: window, GL ES, headless EGL on Mesa
  libsdl2-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libx11-dev
  # an X server of its own for the window host's test
  xvfb
  # content tools: FreeType rasterises the fonts, cairo draws placeholder
  # art, librsvg the play set's SVG pictures; the font faces (Latin and
  # Cyrillic; a compact CJK fallback; Hangul)
  python3 libfreetype-dev libcairo2-dev librsvg2-dev fonts-dejavu-core fonts-droid-fallback fonts-wqy-microhei
  # coverage-guided fuzzing (scripts/fuzz.sh): clang with libFuzzer
  clang libclang-rt-14-dev
  # encoders of the audio tests' generated tones (Ogg Vorbis, Musepack)
  vorbis-tools musepack-tools
  # the play set's sounds (data/art/playsound.json): sox reads and resamples
  # the recordings, libebur128 measures their loudness; the packages they are
  # cut from, installed for the tests too, which convert one of each
  sox libsox-fmt-base libebur128-dev
  sound-theme-freedesktop lincity-ng-data freeciv-data tuxpaint-stamps-default hex-a-hop-data frozen-bubble-data
  widelands-data
)

for option in "$@"; do
  case "$option" in
    # The art packages the play set is drawn from (data/ART.md).
    --play-art) PACKAGES+=(lincity-ng-data freeciv-data openclipart-svg)
      # The town's, its walkers', its ground's and the splash's pictures (a 381 MB download).
      PACKAGES+=(widelands-data) ;;
    # What scripts/check-play-shots.py reads and writes pictures with.
    --shots) PACKAGES+=(python3-numpy python3-pil) ;;
  esac
done

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The package names its command "testssl".
command -v testssl >/dev/null || { echo "install-deps: testssl.sh gave no testssl command" >&2; exit 1; }
