#!/usr/bin/env bash
# Builds the core and data libraries and their tests (core_tests, data_tests)
# with ThreadSanitizer into build-tsan/ and runs them there. Not part of CI:
# for developers, after changes to code that works on threads of its own
# (core/CopiesAhead, the reader of the list's ids data/ListSnapshot).
# Arguments go on to ctest (e.g. -R CopiesAhead).
#
# Each test runs in a process of its own, as ctest runs them; the test
# program run whole reports races that are not there. Qt's QProcess starts a
# program with clone(CLONE_VM|CLONE_VFORK), and ThreadSanitizer's clone
# interceptor, which takes every clone for a fork, does the child's
# after-fork bookkeeping in the parent's own memory: from then on it may miss
# the mutex operations of the parent's main thread (scripts/sanitize/tsan.supp
# says more).
#
# Every finding stops its process with an error, so its test fails; the run
# fails as well when a report shows up in a test that passed.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
supp="$here/scripts/sanitize"
build="$here/build-tsan"

# Exported before the build too: the test discovery runs the test program.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp"

launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
  -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread "${launcher[@]}"
cmake --build "$build" -j"$(nproc)" --target core_tests data_tests

# The sqlite3 tool is no sanitized program, but the program's extension it
# loads in the tests is: the sanitizer's runtime has to be loaded first.
mkdir -p "$build/sanitize-bin"
cat >"$build/sanitize-bin/sqlite3" <<EOF
#!/bin/sh
LD_PRELOAD="$(g++ -print-file-name=libtsan.so)" exec /usr/bin/sqlite3 "\$@"
EOF
chmod +x "$build/sanitize-bin/sqlite3"
export PATH="$build/sanitize-bin:$PATH"

export QT_QPA_PLATFORM=offscreen
# Only these suites are built here: ctest runs in their folders.
status=0
for suite in core data; do
  cd "$build/tests/$suite"
  ctest --output-on-failure -j"$(nproc)" --timeout 900 "$@" || status=1
  if grep -q 'WARNING: ThreadSanitizer' Testing/Temporary/LastTest.log; then
    cp Testing/Temporary/LastTest.log Testing/Temporary/ThreadSanitizer.log
    echo "ThreadSanitizer reports in: $build/tests/$suite/Testing/Temporary/ThreadSanitizer.log" >&2
    status=1
  fi
done
exit $status
