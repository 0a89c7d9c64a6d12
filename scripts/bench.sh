#!/usr/bin/env bash
# Builds and runs the benchmarks, five repetitions each, and prints their targets as ratios of
# median times measured in the same run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" default
out="$(mktemp -d)"
run() { # run PROGRAM: the JSON results go to $out/PROGRAM.json
    "$root/build/bench/$1" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_format=json >"$out/$1.json"
}
status=0
run engine_bench
python3 "$root/bench/ratios.py" "$out/engine_bench.json" \
    "engine scales linearly=RunScript/8 / RunScript/1<=9" \
    "engine throughput against a lowering copy=RunScript/8 / LowerCopy/8<=10" || status=1
exit $status
