#!/usr/bin/env bash
# Starts a PulseAudio null sink unless a sound server runs already, so that
# the players in the tests have a device to play to.
if command -v pulseaudio >/dev/null 2>&1 && ! pactl info >/dev/null 2>&1; then
  pulseaudio --start --exit-idle-time=-1 --system=false -n \
    --load="module-null-sink sink_name=quarnel_null" --load=module-native-protocol-unix \
    >/dev/null 2>&1 || true
fi
exit 0
