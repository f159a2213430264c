#!/usr/bin/env bash
# Builds everything with AddressSanitizer (LeakSanitizer with it) and
# UndefinedBehaviorSanitizer into build-asan/ and runs the whole test suite
# there, offscreen, with a null sound sink. Not part of CI: for developers,
# after changes to memory handling or object lifetimes. Arguments go on to
# ctest (e.g. -R TrackList).
#
# Every finding stops its process with an error, so its test fails; the run
# fails as well when a report shows up in a test that passed on a later try.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
supp="$here/scripts/sanitize"
build="$here/build-asan"

# Exported before the build too: the test discovery runs each test program.
# Child processes (the program, the catalogue reader, a second station, the
# killed runs) inherit them.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"

"$here/scripts/setup.sh" --asan

# The sqlite3 tool is no sanitized program, but the program's extension it
# loads in the tests is: the sanitizer's runtime has to be loaded first.
mkdir -p "$build/sanitize-bin"
cat >"$build/sanitize-bin/sqlite3" <<EOF
#!/bin/sh
LD_PRELOAD="$(g++ -print-file-name=libasan.so)" ASAN_OPTIONS="\$ASAN_OPTIONS:detect_leaks=0" exec /usr/bin/sqlite3 "\$@"
EOF
chmod +x "$build/sanitize-bin/sqlite3"
export PATH="$build/sanitize-bin:$PATH"

export QT_QPA_PLATFORM=offscreen
"$here/scripts/null-sink.sh"
cd "$build"

# Everything runs some times slower under the sanitizers, and a process
# started by fork() costs much more. The power-cut tests fork a process at
# every sync of their run and get an hour; the rest a quarter of one. A few
# tests depend on timing (writes batched by time, a copy that outlasts a
# turn of the event loop) and may fail under the load of a parallel run:
# each failed test goes again, up to three times in all.
slow='^Writers/PowerCut\.'
status=0
reports=()
phase() {
  local name="$1"
  shift
  ctest --output-on-failure -j"$(nproc)" --repeat until-pass:3 "$@" || status=1
  if grep -qE '(ERROR: (Address|Leak)Sanitizer|runtime error: )' Testing/Temporary/LastTest.log; then
    cp Testing/Temporary/LastTest.log "Testing/Temporary/Sanitizer-$name.log"
    reports+=("$build/Testing/Temporary/Sanitizer-$name.log")
  fi
}
phase quick --timeout 900 -E "$slow" "$@"
# A selection of one's own (-R …) takes the place of the phase's -R: the
# power-cut phase runs only when it holds power-cut tests, not the quick
# ones a second time. (grep reads the whole list: with pipefail, a grep -q
# that stops early could end ctest's listing with SIGPIPE.)
if [ $# -eq 0 ] || ctest -N "$@" | grep -E "Test +#[0-9]+: ${slow#^}" >/dev/null; then
  phase powercut --timeout 3600 -R "$slow" "$@"
fi

if [ ${#reports[@]} -gt 0 ]; then
  echo "Sanitizer reports in: ${reports[*]}" >&2
  status=1
fi
exit $status
