#!/usr/bin/env bash
# Builds the libFuzzer programs (preset "fuzz", clang) and runs each for a bounded time from its
# seed corpus: scripts/fuzz.sh [seconds per target, 30 unless given]. Fails on any crash, time-out,
# sanitizer report or finding; the input that caused it is left in build-fuzz/findings/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-30}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" fuzz
cd "$root"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp:print_suppressions=0"
findings="$root/build-fuzz/findings"
mkdir -p "$findings"
status=0
passed=0
failed=0
for target in story euc views picture midi save; do
    # New inputs go to a scratch corpus; the committed seeds are only read.
    work="$root/build-fuzz/corpus/$target"
    mkdir -p "$work"
    echo "fuzz_$target: $seconds s"
    if ! "$root/build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=1 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/$target-" \
        "$work" "$root/fuzz/corpus/$target" >"$findings/$target.log" 2>&1; then
        echo "fuzz_$target FAILED:"
        grep -E 'ERROR|finding|SUMMARY|Test unit written' "$findings/$target.log" || true
        status=1
        failed=$((failed + 1))
    else
        passed=$((passed + 1))
    fi
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$findings/$target.log" ||
        true
    grep -E '^#[0-9]+.*DONE' "$findings/$target.log" | tail -n 1 || true
done
echo "fuzz: $passed passed, $failed failed"
exit $status
