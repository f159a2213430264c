#!/usr/bin/env bash
# Sets up, builds and runs every test (offscreen, with a null sound sink).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# The layers first: an include that walks around them fails before any build.
"$here/scripts/check-includes.sh"
"$here/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen
# A PulseAudio null sink, so that the players have a device to play to.
if command -v pulseaudio >/dev/null 2>&1 && ! pactl info >/dev/null 2>&1; then
  pulseaudio --start --exit-idle-time=-1 --system=false -n \
    --load="module-null-sink sink_name=quarnel_null" --load=module-native-protocol-unix \
    >/dev/null 2>&1 || true
fi
cd "$here/build"
ctest --output-on-failure -j"$(nproc)" --timeout 300
