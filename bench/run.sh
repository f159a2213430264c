#!/usr/bin/env bash
# Builds the benchmarks (Release) when needed, makes the 20,000- and
# 200,000-track data sets once into a cache folder, runs every benchmark
# executable and prints the ratios they report.
#
#   bench/run.sh                 all benchmarks
#   bench/run.sh shell_start     only bench_shell_start
#   bench/run.sh -- --benchmark_filter=ShellStart   extra arguments for every executable
#
# QUARNEL_BENCH_BUILD  build folder (default: build-bench-release beside the sources)
# QUARNEL_BENCH_DATA   data-set cache (default: <build folder>/benchdata)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUARNEL_BENCH_BUILD:-$here/build-bench-release}"
export QUARNEL_BENCH_DATA="${QUARNEL_BENCH_DATA:-$build/benchdata}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
# A sound server for the player's benchmark (it loads a null sink of its own),
# started as scripts/test.sh starts it when none runs.
if command -v pulseaudio >/dev/null 2>&1 && ! pactl info >/dev/null 2>&1; then
  pulseaudio --start --exit-idle-time=-1 --system=false -n \
    --load="module-null-sink sink_name=quarnel_null" --load=module-native-protocol-unix \
    >/dev/null 2>&1 || true
fi

only=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do only+=("$1"); shift; done
[ "${1:-}" = "--" ] && shift
extra=("$@")

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
# Only the generator and the benchmarks (a test that does not build does not
# stop a measurement); one benchmark that does not build does not stop the others.
targets=(quarnel-benchgen quarnel-benchstation quarnel_sqlite quarnel_benchclock)
for src in "$here"/bench/*_bench.cpp; do
  name="$(basename "$src" .cpp)"; targets+=("bench_${name%_bench}")
done
status=0
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" -- -k 0 || status=1
[ -x "$build/bin/quarnel-benchgen" ] || { echo "the generator did not build"; exit 1; }

# The shared data sets, made once and reused (the benchmarks would make them
# on demand too; here they are made before any timing starts).
gen="$build/bin/quarnel-benchgen"
mkdir -p "$QUARNEL_BENCH_DATA"
for n in 20000 200000; do
  "$gen" --cache "$QUARNEL_BENCH_DATA" --tracks "$n" >/dev/null
done

summary="$(mktemp)"; out="$(mktemp)"
trap 'rm -f "$summary" "$out"' EXIT
for src in "$here"/bench/*_bench.cpp; do
  name="$(basename "$src" .cpp)"; name="${name%_bench}"
  exe="$build/bin/bench_$name"
  if [ ${#only[@]} -gt 0 ] && [[ ! " ${only[*]} " == *" $name "* ]]; then continue; fi
  echo "=== $name"
  # A stale executable of a benchmark that no longer builds is not run.
  if [ ! -x "$exe" ] || [ "$src" -nt "$exe" ]; then
    echo "$name: did not build" | tee -a "$summary"; status=1; continue
  fi
  set +e
  "$exe" "${extra[@]}" | tee "$out"
  rc=${PIPESTATUS[0]}
  set -e
  grep -o 'RATIO .*' "$out" | sed "s/^/[$name] /" >>"$summary" || true
  [ "$rc" -ne 0 ] && status=1 && echo "$name: exit code $rc"
done
echo
echo "=== ratios"
cat "$summary"
exit $status
