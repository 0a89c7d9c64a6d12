#!/usr/bin/env python3
"""Prints the benchmark targets, read from one run's JSON output, and whether each was met.

Usage: ratios.py [--no-targets] RESULT.json "label=EXPRESSION<=LIMIT" "label=EXPRESSION" ...

EXPRESSION is one case, or two joined by " / " or " - "; a case is a benchmark's run name,
standing for its median real time, or NAME[COUNTER] for the median of one of its counters. The
comparison is <=, < or >=; without one the figure is only reported. The cases of one target are
measured in one run, so a throughput target "A at least a tenth of B" is written
"label=A / B<=10" with equal byte counts.

Exits 1 when a target is missed, 2 when the results can't be read or lack a case. With
--no-targets (a smoke run, too short to measure) the figures are printed and not judged.
"""
import operator
import os
import re
import sys

# No __pycache__ left in the checkout for git to show.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from results import Results, ResultsError  # noqa: E402

COMPARISONS = {"<=": operator.le, "<": operator.lt, ">=": operator.ge}
SPEC = re.compile(r"(?P<label>[^=]+)=(?P<expression>.+?)(?:\s*(?P<comparison><=|>=|<)\s*"
                  r"(?P<limit>[0-9.]+))?")
TERM = re.compile(r"(?P<name>[^\[\]]+?)(?:\[(?P<counter>\w+)\])?")
OPERATIONS = {" / ": operator.truediv, " - ": operator.sub}


def term(results, text):
    match = TERM.fullmatch(text.strip())
    if not match:
        raise ResultsError(f"can't read the case '{text}'")
    return results.value(match["name"], match["counter"])


def evaluate(results, expression):
    for mark, operation in OPERATIONS.items():
        if mark in expression:
            left, right = expression.split(mark, 1)
            denominator = term(results, right)
            if operation is operator.truediv and denominator == 0:
                raise ResultsError(f"{right.strip()} is 0: nothing to divide by")
            return operation(term(results, left), denominator)
    return term(results, expression)


def shown(value):
    # Small figures keep two significant digits rather than showing as 0.00.
    return f"{value:.2f}" if abs(value) >= 0.1 or value == 0 else f"{value:.2g}"


def main(arguments):
    judged = True
    if arguments and arguments[0] == "--no-targets":
        judged = False
        arguments = arguments[1:]
    if not arguments:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        results = Results(arguments[0])
    except ResultsError as error:
        print(f"ratios.py: {error}", file=sys.stderr)
        return 2
    missed = unread = 0
    for spec in arguments[1:]:
        try:
            match = SPEC.fullmatch(spec)
            if not match:
                raise ResultsError(f"can't read the target '{spec}'")
            expression, comparison = match["expression"].strip(), match["comparison"]
            value = evaluate(results, expression)
        except ResultsError as error:
            print(f"ratios.py: {error}", file=sys.stderr)
            unread += 1
            continue
        target = f"target {comparison} {match['limit']}"
        if not comparison:
            verdict = "(reported, not a target)"
        elif not judged:
            verdict = f"({target}, not judged in a smoke run)"
        elif COMPARISONS[comparison](value, float(match["limit"])):
            verdict = f"({target}) ok"
        else:
            verdict = f"({target}) MISSED"
            missed += 1
        print(f"{match['label']}: {expression} = {shown(value)} {verdict}")
    return 2 if unread else 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
