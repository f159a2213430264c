#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only what is missing)
# and builds the program into build/. With --fuzz it installs clang and its
# runtime instead and builds the libFuzzer targets into build-fuzz/ (fuzz/run.sh).
# With --asan it builds everything with the address and undefined-behaviour
# sanitizers into build-asan/ (scripts/sanitize.sh).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
fuzz=0
asan=0
[ "${1:-}" = "--fuzz" ] && fuzz=1
[ "${1:-}" = "--asan" ] && asan=1

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-multimedia-dev qt6-charts-dev
  qt6-translations-l10n libgl-dev libqt6opengl6-dev
  libsqlite3-dev sqlite3 libacl1-dev
  libtag1-dev libmpg123-dev libsndfile1-dev mdbtools-dev libburn-dev libsamplerate0-dev
  libgtest-dev libbenchmark-dev
  xvfb xauth pulseaudio pulseaudio-utils libpulse-dev fonts-dejavu-core
  openbox x11-utils xdotool
  poppler-utils
)
# The fuzz build only: clang with libFuzzer and the sanitizers (compiler-rt).
[ $fuzz -eq 1 ] && packages+=(clang libclang-rt-dev)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
if [ $fuzz -eq 1 ]; then
  cmake -S "$here" -B "$here/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUARNEL_FUZZ=ON "${launcher[@]}"
  cmake --build "$here/build-fuzz" -j"$(nproc)" --target quarnel-fuzz-settings quarnel-fuzz-catalogue \
    quarnel-fuzz-sound quarnel-fuzz-catalogue_path quarnel-fuzz-jet_pattern
  exit 0
fi

if [ $asan -eq 1 ]; then
  # A finding of UBSan stops the program as an ASan one does, so that it fails its test.
  flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
  cmake -S "$here" -B "$here/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" "${launcher[@]}"
  cmake --build "$here/build-asan" -j"$(nproc)"
  exit 0
fi

cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
cmake --build "$here/build" -j"$(nproc)"
