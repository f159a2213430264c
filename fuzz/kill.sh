#!/usr/bin/env bash
# Kills the program's own operations at random moments, KILLS times each, and
# checks the databases and files after every kill (quarnel-killrun); prints
# per operation the kills, the operations the children finished and the
# faults found. Uses the normal build in build/.
#
#   fuzz/kill.sh [KILLS] [OPERATION...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kills="${1:-200}"
shift || true
operations=("$@")
[ ${#operations[@]} -eq 0 ] && operations=(save delete batch catalogue import audioimport check settings)
cmake --build "$here/build" --target quarnel-killrun >/dev/null
status=0
for op in "${operations[@]}"; do
  QT_QPA_PLATFORM=offscreen "$here/build/bin/quarnel-killrun" "$op" "$kills" || status=1
done
exit $status
