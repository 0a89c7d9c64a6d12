#!/usr/bin/env python3
"""Prints the ratios that the benchmark targets are read as, from one run's JSON output.

Usage: ratios.py RESULT.json "label=NUMERATOR / DENOMINATOR<=LIMIT" ...
NUMERATOR and DENOMINATOR are benchmark names; their median real times are compared, so a
throughput target "A at least a tenth of B" is written "label=A / B<=10" with equal byte counts.
"""
import json
import sys


def medians(path):
    with open(path) as file:
        runs = json.load(file)["benchmarks"]
    times = {}
    for run in runs:
        if run.get("aggregate_name", "median") == "median":
            times[run.get("run_name", run["name"])] = run["real_time"]
    return times


def main():
    times = medians(sys.argv[1])
    failed = 0
    for spec in sys.argv[2:]:
        label, rest = spec.split("=", 1)
        pair, limit = rest.split("<=")
        numerator, denominator = (name.strip() for name in pair.split(" / "))
        ratio = times[numerator] / times[denominator]
        verdict = "ok" if ratio <= float(limit) else "MISSED"
        failed += verdict != "ok"
        # Small ratios keep two significant digits rather than showing as 0.00.
        shown = f"{ratio:.2f}" if ratio >= 0.1 else f"{ratio:.2g}"
        print(f"{label}: {numerator} / {denominator} = {shown} (target <= {limit}) {verdict}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
