#!/usr/bin/env bash
# Builds with ThreadSanitizer and runs the runner tests and the window tests, headless: the story
# thread, the event message thread and their hand-overs to the GUI thread. Any report fails the
# test that made it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" tsan
cd "$root"
export QT_QPA_PLATFORM=offscreen
# Qt and the libraries under it are not built with ThreadSanitizer: it cannot see their own
# synchronisation (futexes), so their memory accesses through its interceptors (free, memcpy
# inside Qt's event and image code) would be reported against one another. Those accesses are
# ignored; their locks and condition variables still count, and every access of our code is
# checked. tests/tsan.supp holds what is suppressed beyond that.
export TSAN_OPTIONS="ignore_noninstrumented_modules=1:suppressions=$root/tests/tsan.supp"
export TSAN_OPTIONS="$TSAN_OPTIONS:halt_on_error=1:second_deadlock_stack=1"
ctest --preset tsan --parallel "$(nproc)" --label-regex '^(runner|ui)$' --timeout 300
