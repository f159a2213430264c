#!/usr/bin/env bash
# Sets up, builds and runs every test (offscreen, with a null sound sink).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# The layers first: an include that walks around them fails before any build.
"$here/scripts/check-includes.sh"
"$here/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen
"$here/scripts/null-sink.sh"
cd "$here/build"
ctest --output-on-failure -j"$(nproc)" --timeout 300
