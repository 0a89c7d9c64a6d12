#!/usr/bin/env python3
"""Prints the figures of one benchmark program's run that are read, not judged: what its cases
count besides time, and times in the units a reader thinks in. The targets are ratios.py's.

Usage: report.py PROGRAM RESULT.json     (PROGRAM: author, pages, startup, music, page_turn or
                                          comforts)

Exits 2 when the results can't be read or lack a case or a counter that the figures need.
"""
import os
import sys

# No __pycache__ left in the checkout for git to show.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from results import ResultsError, Results  # noqa: E402


def one(results, prefix):
    """The one case whose name starts with the prefix: the report names cases by what they are,
    not by the iteration counts in their names."""
    runs = results.named(prefix)
    if len(runs) != 1:
        raise ResultsError(f"{results.path}: {len(runs)} cases named {prefix}..., not one")
    return runs[0]


def counter(results, run, name):
    return results.value(run["run_name"], name)


def author(results):
    runs = results.named("AllPaths/")
    if not runs:
        raise ResultsError(f"{results.path}: no AllPaths case")
    for run in runs:
        print(f"{run['run_name']}: {counter(results, run, 'engine_runs'):.0f} engine runs")


def pages(results):
    runs = results.named("Shots/")
    if not runs:
        raise ResultsError(f"{results.path}: no Shots case")
    for run in runs:
        time, pictures = run["real_time"], counter(results, run, "pictures")
        if pictures <= 0:
            raise ResultsError(f"{results.path}: {run['run_name']} wrote no picture")
        window = run["run_name"].split("/")[1]
        print(f"--shots on one path of the sample ({window}): {time:.1f} ms for "
              f"{pictures:.0f} pictures, {time / pictures:.2f} ms a picture (medians)")


def startup(results):
    game, text, empty = (one(results, f"Start/{name}/") for name in
                         ("Game", "TextWindow", "EmptyWindow"))
    platform = results.context.get("qt_platform", "platform not told")
    print(f"start-up ({platform}): game {game['real_time']:.1f} ms, window with a line of text "
          f"{text['real_time']:.1f} ms, empty window {empty['real_time']:.1f} ms (medians)")
    gameResident, emptyResident = (counter(results, run, "rss_kB") / 1024 for run in (game, empty))
    print(f"resident memory at the first frame: game {gameResident:.1f} MiB, empty window "
          f"{emptyResident:.1f} MiB, ratio {gameResident / emptyResident:.2f}")
    idle, music = (counter(results, one(results, f"{name}/"), "cpu_percent")
                   for name in ("IdleCpu", "MusicCpu"))
    print(f"processor time of the game waiting for a click: {idle:.3f} % of one core, "
          f"{music:.3f} % with its tune playing")


def music(results):
    used = counter(results, results.case("RenderSecond"), "cpu_time")
    print(f"rendering a second of the opening tune: {used:.2f} ms of processor time")


def page_turn(results):
    for run in results.named(""):
        slowest = run.get("slowest_ms")
        slowest = f", slowest turn {slowest:.2f} ms" if slowest is not None else ""
        print(f"{run['run_name']}: {run['real_time']:.3f} ms (median of the repetitions)"
              f"{slowest}")


def comforts(results):
    heap = {pages: counter(results, one(results, f"BacklogMemory/{pages}/"), "heap_bytes")
            for pages in (10, 1000)}
    if heap[10] <= 0:
        raise ResultsError(f"{results.path}: the backlog of 10 pages holds no heap")
    print(f"backlog heap: {heap[10] / 1024:.1f} KiB after 10 pages, {heap[1000] / 1024:.1f} KiB "
          f"after 1,000, ratio {heap[1000] / heap[10]:.0f}")


PROGRAMS = {report.__name__: report for report in (author, pages, startup, music, page_turn,
                                                    comforts)}


def main(arguments):
    if len(arguments) != 2 or arguments[0] not in PROGRAMS:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        PROGRAMS[arguments[0]](Results(arguments[1]))
    except ResultsError as error:
        print(f"report.py: {error}", file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
