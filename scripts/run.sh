#!/usr/bin/env bash
# Sets up, builds and starts the program. On a first run it makes a default
# database folder with empty databases and a quarnel.ini beside the program
# that points at it; an existing database or settings file is never touched.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh"
bin="$here/build/bin"
data="${QUARNEL_DATA:-$HOME/quarnel-data}"
"$bin/quarnel-mkdb" "$data/db" --ini "$bin" --export "$data/export"
"$bin/quarnel-mkdb" --work "$bin/temp"
mkdir -p "$bin/rep"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a "$bin/quarnel"
fi
exec "$bin/quarnel"
