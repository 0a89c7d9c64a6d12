#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs the engine, runner, render, music and
# window tests, and the fuzz targets' kept inputs. The window tests make and delete dialogs, take
# drops and redraw pads: where a use after free would hide. Leaks that system libraries keep are
# suppressed by name in tests/lsan.supp.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" asan
cd "$root"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
ctest --preset asan --parallel "$(nproc)" --label-regex 'engine|runner|render|music|regressions|ui'
