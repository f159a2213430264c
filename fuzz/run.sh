#!/usr/bin/env bash
# Fuzzes every reader of outside input for a given time per target and prints,
# per target, the inputs run and the findings (crashes, hangs, leaks,
# sanitizer reports, broken properties). Builds the libFuzzer targets with
# clang into build-fuzz/ (scripts/setup.sh --fuzz installs clang for it).
#
#   fuzz/run.sh [SECONDS_PER_TARGET] [TARGET...]
#
# QUARNEL_FUZZ_PARALLEL targets run side by side (default 2). What a run adds
# to a corpus stays in build-fuzz/corpus/<target>/; findings are written to
# build-fuzz/findings/<target>/. Keep a finding's input in fuzz/corpus/<target>/
# once its fault is mended: CI replays that folder.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-600}"
shift || true
all=(settings catalogue sound catalogue_path jet_pattern)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")
parallel="${QUARNEL_FUZZ_PARALLEL:-2}"
build="$here/build-fuzz"
fixtures="$(sed -n 's/^QUARNEL_FIXTURES_DIR:PATH=//p' "$here/build/CMakeCache.txt" 2>/dev/null || true)"
[ -d "$fixtures" ] || fixtures="$here/tests/fixtures"

"$here/scripts/setup.sh" --fuzz

# The longest input per target: whole catalogue databases, sound files cut
# after their first frames and tags, short texts elsewhere.
max_len() {
  case "$1" in
    catalogue) echo 131072 ;;
    sound) echo 65536 ;;
    *) echo 4096 ;;
  esac
}

# Seeds beside the kept inputs: the catalogue fixtures (tests/fixtures).
seeds() {
  local t="$1" dir="$build/seeds/$t"
  rm -rf "$dir" && mkdir -p "$dir"
  local pattern=()
  case "$t" in
    catalogue) pattern=(-name '*.mdb') ;;
    sound) pattern=(-name '*.mp2' -o -name '*.mp3' -o -name '*.wav') ;;
    *) echo "$dir"; return ;;
  esac
  if [ -d "$fixtures/catalogues" ]; then
    local i=0
    while IFS= read -r f; do
      i=$((i + 1))
      cp "$f" "$dir/$i-$(basename "$f")"
    done < <(find "$fixtures/catalogues" -type f \( "${pattern[@]}" \) | sort)
  fi
  echo "$dir"
}

run_target() {
  local t="$1"
  local corpus="$build/corpus/$t" findings="$build/findings/$t" log="$build/logs/$t.log"
  rm -rf "$findings"
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  local seed_dir kept=()
  seed_dir="$(seeds "$t")"
  # Kept findings, for the targets that have any.
  [ -d "$here/fuzz/corpus/$t" ] && kept=("$here/fuzz/corpus/$t")
  # max_malloc_fill_size=0: no filling of every allocation (no check needs it, and
  # the readers allocate file-sized buffers on every input).
  ASAN_OPTIONS="max_malloc_fill_size=0:detect_leaks=1" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "$build/fuzz/quarnel-fuzz-$t" -max_total_time="$seconds" -max_len="$(max_len "$t")" \
      -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 -close_fd_mask=1 \
      -artifact_prefix="$findings/" "$corpus" "${kept[@]}" "$seed_dir" >"$log" 2>&1 || true
}

pids=()
for t in "${targets[@]}"; do
  run_target "$t" &
  pids+=($!)
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
done
wait

status=0
printf '%-16s %12s %9s\n' target runs findings
for t in "${targets[@]}"; do
  log="$build/logs/$t.log"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  found="$(find "$build/findings/$t" -type f | wc -l)"
  printf '%-16s %12s %9s\n' "$t" "${runs:-?}" "$found"
  [ "$found" -eq 0 ] && [ -n "$runs" ] || status=1
done
exit $status
