#!/usr/bin/env bash
# Reads every include line of the program's layers and fails on one that
# walks around them: a ".." in an include path, or an include of a layer that
# the including layer does not link (a higher layer or a sibling window
# folder), and on files of one layer that include each other, however
# roundabout (a header and its source count as one module). The tools,
# tests, benchmarks and fuzz targets are read for ".." too. The layers and
# what each links come from the quarnel_layer() lines of the folders'
# CMakeLists.txt, so the check follows the build's picture.
# Prints file:line for every fault; exits 1 when there is one.
#
#   scripts/check-includes.sh [SOURCE_ROOT]
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root"

# "layer dep dep ..." per line, from quarnel_layer(layer dep dep ...).
layers="$(find . -name CMakeLists.txt -not -path './build*' -print0 |
  xargs -0 sed -n 's/^[[:space:]]*quarnel_layer(\([^)]*\)).*/\1/p')"
if [ -z "$layers" ]; then
  echo "check-includes: no quarnel_layer() found under $root" >&2
  exit 2
fi

# Folders checked besides the layers: the tools, the tests, the benchmarks and
# the fuzz targets may include any layer, but never with "..".
others=(tools tests bench fuzz)

awk -v layers="$layers" -v others="${others[*]}" '
  BEGIN {
    n = split(layers, lines, "\n")
    for (i = 1; i <= n; i++) {
      m = split(lines[i], w, /[[:space:]]+/)
      if (m == 0 || w[1] == "") continue
      name = w[1]; isLayer[name] = 1
      for (j = 2; j <= m; j++) if (w[j] != "") direct[name, w[j]] = 1
    }
    # What each layer may see: itself and everything it links, transitively.
    changed = 1
    for (a in isLayer) sees[a, a] = 1
    for (k in direct) sees[k] = 1
    while (changed) {
      changed = 0
      for (a in isLayer) for (b in isLayer) if ((a, b) in sees)
        for (c in isLayer) if (((b, c) in sees) && !((a, c) in sees)) { sees[a, c] = 1; changed = 1 }
    }
    split(others, o, " ")
    for (i in o) isOther[o[i]] = 1
    faults = 0
  }
  FNR == 1 {
    file = FILENAME; sub(/^\.\//, "", file)
    split(file, parts, "/"); own = parts[1]
    module = file; sub(/\.[^.\/]*$/, "", module)
    if (own in isLayer && !((own, module) in isModule)) { isModule[own, module] = 1; modules[own] = modules[own] " " module }
  }
  /^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]/ {
    line = $0
    sub(/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]/, "", line)
    sub(/[>"].*$/, "", line)
    if (line ~ /(^|\/)\.\.(\/|$)/) {
      printf "%s:%d: include walks up a folder: %s\n", file, FNR, line; faults++; next
    }
    if (!(own in isLayer)) next
    split(line, p, "/")
    target = p[1]
    if (index(line, "/") == 0 || !(target in isLayer)) next
    if (!((own, target) in sees)) {
      printf "%s:%d: %s/ does not link %s/: %s\n", file, FNR, own, target, line; faults++
    }
    if (target == own) {
      dep = line; sub(/\.[^.\/]*$/, "", dep)
      if (dep != module) { reach[module, dep] = 1; where[module, dep] = file ":" FNR }
    }
  }
  END {
    # Within each layer: which module reaches which through its includes.
    for (layer in modules) {
      n = split(modules[layer], mods, " ")
      for (k = 1; k <= n; k++) for (i = 1; i <= n; i++) if ((mods[i], mods[k]) in reach)
        for (j = 1; j <= n; j++) if ((mods[k], mods[j]) in reach) reach[mods[i], mods[j]] = 1
      for (i = 1; i <= n; i++) for (j = 1; j <= n; j++)
        if (i != j && ((mods[i], mods[j]) in where) && ((mods[j], mods[i]) in reach)) {
          printf "%s: %s reaches back to %s through its includes\n", where[mods[i], mods[j]], mods[j], mods[i]; faults++
        }
    }
    if (faults > 0) { printf "%d include fault(s)\n", faults; exit 1 }
  }
' $(for d in $(printf '%s\n' "$layers" | awk '{print $1}') "${others[@]}"; do
      find "$d" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \)
    done | sort)
echo "check-includes: every include line of the layers, tools, tests, benchmarks and fuzz targets keeps to them"
