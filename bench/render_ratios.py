#!/usr/bin/env python3
"""Runs the rendering benchmark and prints each target as a ratio between cases of the same run.

    python3 bench/render_ratios.py build-bench/bench/render_bench [repetitions]
"""

import json
import subprocess
import sys

# (what, numerator, denominator, target): a throughput ratio is the baseline's time over the
# case's time, every other ratio the case's time over the baseline's.
RATIOS = [
    ("ConvertDirect throughput / iconv", "IconvEucToUcs2", "ConvertDirect", ">= 2"),
    ("Convert throughput / iconv", "IconvEucToUcs2", "Convert", ">= 1"),
    ("page PutText time / one drawText", "PagePutText", "PageDrawText", "<= 4"),
    ("800-line letter / 100-line letter", "Letter/800", "Letter/100", "<= 10"),
    ("same, on a new pad each time", "LetterOnNewPad/800", "LetterOnNewPad/100", "<= 10"),
    ("same, written but not shown", "LetterUnshown/800", "LetterUnshown/100", "<= 10"),
]


def main():
    program = sys.argv[1]
    repetitions = sys.argv[2] if len(sys.argv) > 2 else "5"
    output = subprocess.run(
        [program, "--benchmark_format=json", f"--benchmark_repetitions={repetitions}",
         "--benchmark_report_aggregates_only=true"],
        check=True, capture_output=True, text=True).stdout
    medians = {}
    for entry in json.loads(output)["benchmarks"]:
        if entry.get("aggregate_name") == "median":
            medians[entry["run_name"]] = entry["real_time"] * {"ns": 1, "us": 1e3, "ms": 1e6}[
                entry["time_unit"]]
    for what, first, second, target in RATIOS:
        ratio = medians[first] / medians[second]
        print(f"{what:40} {ratio:6.2f}  (target {target})")


if __name__ == "__main__":
    main()
