"""Reads one benchmark program's JSON output for the report scripts beside it.

Each case is known by its run name and stands for its median: the median aggregate when it was
repeated, else its one run (a smoke run repeats nothing, and a case that fixes its own single
repetition never has aggregates). A case that reported an error, or a file that holds no results,
is refused: a report read from it would print figures that were never measured.
"""
import json


class ResultsError(Exception):
    pass


class Results:
    def __init__(self, path):
        self.path = path
        try:
            with open(path) as file:
                data = json.load(file)
        except (OSError, ValueError) as error:
            raise ResultsError(f"{path}: no results to read ({error}); did the program fail?")
        runs = data.get("benchmarks") or []
        if not runs:
            raise ResultsError(f"{path}: the program ran no benchmark")
        failed = [f"{run['name']}: {run.get('error_message', 'no message')}"
                  for run in runs if run.get("error_occurred")]
        if failed:
            raise ResultsError(f"{path}: " + "; ".join(failed))
        self.context = data.get("context", {})
        self.medians = {}
        for run in runs:
            name = run.get("run_name", run["name"])
            if run.get("aggregate_name") == "median":
                self.medians[name] = run
            elif run.get("run_type", "iteration") == "iteration":
                self.medians.setdefault(name, run)

    def case(self, name):
        """The median run of the case, or ResultsError naming the cases there are."""
        try:
            return self.medians[name]
        except KeyError:
            known = ", ".join(sorted(self.medians))
            raise ResultsError(f"{self.path}: no case {name} (there are: {known})") from None

    def value(self, name, counter=None):
        """The case's median real time in its own unit, or the median of one of its counters."""
        run = self.case(name)
        field = counter or "real_time"
        if field not in run:
            raise ResultsError(f"{self.path}: case {name} has no {field}")
        return float(run[field])

    def named(self, prefix):
        """The median runs whose name starts with the prefix, in the program's order."""
        return [run for name, run in self.medians.items() if name.startswith(prefix)]
