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
run render_bench
python3 "$root/bench/ratios.py" "$out/render_bench.json" \
    "ConvertDirect at least twice iconv's throughput=ConvertDirect / IconvEucToUcs2<=0.5" \
    "Convert at least iconv's throughput=Convert / IconvEucToUcs2<=1" \
    "a page of PutText against one drawText=PagePutText / PageDrawText<=4" \
    "an 800-line letter against a 100-line one=Letter/800 / Letter/100<=10" \
    "the same on a new pad each time=LetterOnNewPad/800 / LetterOnNewPad/100<=10" \
    "the same written but not shown=LetterUnshown/800 / LetterUnshown/100<=10" || status=1
run author_bench
python3 "$root/bench/ratios.py" "$out/author_bench.json" \
    "the checker scales linearly=LintScenario/8 / LintScenario/1<=9" \
    "every path of 10 merging choices against 5=AllPaths/10 / AllPaths/5<=9" || status=1
python3 -c 'import json, sys
for run in json.load(open(sys.argv[1]))["benchmarks"]:
    if run["name"].startswith("AllPaths/") and run.get("aggregate_name") == "median":
        print(run["run_name"] + ": " + str(int(run["engine_runs"])) + " engine runs")' \
    "$out/author_bench.json"
run pages_bench
python3 "$root/bench/ratios.py" "$out/pages_bench.json" \
    "reported, not a target: every path of the sample with --pages against without=PlayEachPath/pages:1 / PlayEachPath/pages:0<=100" ||
    true
python3 -c 'import json, sys
for run in json.load(open(sys.argv[1]))["benchmarks"]:
    if run["name"].startswith("Shots") and run.get("aggregate_name") == "median":
        time, pictures = run["real_time"], int(run["pictures"])
        each = time / pictures
        print(f"--shots on one path of the sample ({run['name'].split('/')[1]}): "
              f"{time:.1f} ms for {pictures} pictures, "
              f"{each:.2f} ms a picture (medians)")' "$out/pages_bench.json"
run letters_bench
python3 "$root/bench/ratios.py" "$out/letters_bench.json" \
    "an 800-line filed letter shown again against a 100-line one=LetterAgain/800 / LetterAgain/100<=10" ||
    status=1
run startup_bench
game=Start/Game/iterations:1/repeats:25/manual_time
empty=Start/EmptyWindow/iterations:1/repeats:25/manual_time
text=Start/TextWindow/iterations:1/repeats:25/manual_time
# The game shows Japanese text from its first frame: its start-up is held against a window that
# shows one line of it, which pays for the font database and a Japanese font as the game does.
python3 "$root/bench/ratios.py" "$out/startup_bench.json" \
    "start-up to the first painted frame against a window with a line of Japanese text=$game / $text<=1.5" ||
    status=1
python3 "$root/bench/ratios.py" "$out/startup_bench.json" \
    "for comparison, not a target: against an empty window=$game / $empty<=1.5" || true
python3 -c 'import json, sys
results = json.load(open(sys.argv[1]))
runs = {run["run_name"]: run for run in results["benchmarks"]
        if run.get("aggregate_name", "median") == "median"}
game, empty, text = (runs[name]["real_time"] for name in sys.argv[2:5])
platform = results["context"]["qt_platform"]
print(f"start-up ({platform}): game {game:.1f} ms, window with a line of text {text:.1f} ms, "
      f"empty window {empty:.1f} ms (medians)")
game, empty = (runs[name]["rss_kB"] / 1024 for name in sys.argv[2:4])
print(f"resident memory at the first frame: game {game:.1f} MiB, empty window {empty:.1f} MiB, "
      f"ratio {game / empty:.2f}")
idle = runs["IdleCpu/iterations:1/repeats:1/manual_time"]["cpu_percent"]
verdict = "ok" if idle < 1 else "MISSED"
print(f"processor time of the game waiting for a click: {idle:.3f} % of one core (target < 1) {verdict}")
music = runs["MusicCpu/iterations:1/repeats:1/manual_time"]["cpu_percent"]
more = "ok" if music - idle <= 5 else "MISSED"
print(f"the same with its tune playing: {music:.3f} % of one core, {music - idle:.3f} more "
      f"(target <= 5) {more}")
sys.exit(verdict != "ok" or more != "ok")' "$out/startup_bench.json" "$game" "$empty" "$text" || status=1
run music_bench
python3 "$root/bench/ratios.py" "$out/music_bench.json" \
    "checking the largest MIDI file on the GUI thread against a frame=CheckLargest / Frame/manual_time<=1" ||
    status=1
python3 -c 'import json, sys
for run in json.load(open(sys.argv[1]))["benchmarks"]:
    if run["run_name"] == "RenderSecond" and run.get("aggregate_name") == "median":
        used = run["cpu_time"]
        print(f"rendering a second of the opening tune: {used:.2f} ms of processor time")' \
    "$out/music_bench.json"
run page_turn_bench
poll=PollInterval/iterations:10/manual_time
python3 "$root/bench/ratios.py" "$out/page_turn_bench.json" \
    "a click to the next page painted in the message window against the poll interval=PageTurn/MessageWindow/iterations:100/manual_time / $poll<=0.2" \
    "the same in the view over the screen=PageTurn/ScreenView/iterations:100/manual_time / $poll<=0.2" ||
    status=1
python3 -c 'import json, sys
for run in json.load(open(sys.argv[1]))["benchmarks"]:
    if run.get("aggregate_name") != "median": continue
    name, time = run["run_name"], run["real_time"]
    slowest = run.get("slowest_ms")
    slowest = f", slowest turn {slowest:.2f} ms" if slowest else ""
    print(f"{name}: {time:.3f} ms (median of the repetitions){slowest}")' \
    "$out/page_turn_bench.json"
# Without the thread cache, a freed block counts as free, so the heap in use is what the backlog holds.
GLIBC_TUNABLES=glibc.malloc.tcache_count=0 run comforts_bench
python3 -c 'import json, sys
runs = {run["run_name"]: run for run in json.load(open(sys.argv[1]))["benchmarks"]
        if run.get("aggregate_name") == "median"}
pace = runs["Skipping/iterations:1/manual_time"]["pages_per_second"]
verdict = "ok" if pace >= 20 else "MISSED"
print(f"skipping: {pace:.2f} pages a second against the target of 20 = {pace / 20:.3f} "
      f"(target >= 1) {verdict}")
heap = {pages: runs[f"BacklogMemory/{pages}/iterations:1"]["heap_bytes"] for pages in (10, 1000, 2000)}
print(f"backlog heap: {heap[10] / 1024:.1f} KiB after 10 pages, {heap[1000] / 1024:.1f} KiB after "
      f"1,000, ratio {heap[1000] / heap[10]:.0f} (reported)")
bounded = "ok" if heap[2000] <= 1.1 * heap[1000] else "MISSED"
print(f"backlog heap after 2,000 pages against after 1,000: {heap[2000] / heap[1000]:.2f} "
      f"(target <= 1.1, it keeps the last 1,000) {bounded}")
sys.exit(verdict != "ok" or bounded != "ok")' "$out/comforts_bench.json" || status=1
run save_bench
python3 "$root/bench/ratios.py" "$out/save_bench.json" \
    "a save of 513 names and 100 letters of 200 lines against a bare write, fsync and rename of its bytes=Save/real_time / BareWrite/real_time<=2" ||
    status=1
python3 "$root/bench/ratios.py" "$out/save_bench.json" \
    "for comparison, not a target: against the bare write with the folder synced too=Save/real_time / BareWriteSyncedFolder/real_time<=2" \
    "for comparison, not a target: the bare write with the folder synced against without=BareWriteSyncedFolder/real_time / BareWrite/real_time<=2" ||
    true
exit $status
