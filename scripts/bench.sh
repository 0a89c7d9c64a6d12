#!/usr/bin/env bash
# Builds and runs every benchmark program, five repetitions each, and prints their targets: ratios
# of medians measured in the same run, and a few counted figures (bench/ratios.py), then what
# bench/report.py reads from each. Exits 0 when every target is met, 1 when one is missed, a
# program fails or its results can't be read. On a quiet machine; it takes minutes.
#
#   scripts/bench.sh            the targets
#   scripts/bench.sh --smoke    each program once with the shortest runs, and the same reports
#                               with no target judged: what CI runs, so that none of it rots
#
# Only the benchmark programs are built, in build/ or the folder named by LUNALETTA_BUILD (a new
# one is configured as the default preset is).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
smoke=false
case "${1:-}" in
"") ;;
--smoke) smoke=true ;;
*)
    echo "usage: scripts/bench.sh [--smoke]" >&2
    exit 2
    ;;
esac
build="${LUNALETTA_BUILD:-$root/build}"

programs=(engine_bench render_bench author_bench pages_bench letters_bench startup_bench
    music_bench page_turn_bench comforts_bench save_bench)
# A program added to bench/ and not here would never run.
while read -r made; do
    [[ " ${programs[*]} " == *" $made "* ]] || {
        echo "bench.sh: bench/CMakeLists.txt makes $made, which this script does not run" >&2
        exit 1
    }
done < <(sed -n 's/^add_executable(\([A-Za-z0-9_]*_bench\)[ )].*/\1/p' "$root/bench/CMakeLists.txt")

"$root/scripts/install-deps.sh"
[ -f "$build/CMakeCache.txt" ] ||
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target "${programs[@]}"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
if $smoke; then
    # Google Benchmark 1.7 (Debian 12) takes the time in seconds, without a unit. Cases that fix
    # their own iterations or repetitions keep them: the start-up's 25 starts, the 10 s of
    # waiting measured twice.
    flags=(--benchmark_min_time=0.01 --benchmark_repetitions=1)
    judge=(--no-targets)
else
    flags=(--benchmark_repetitions=5)
    judge=()
fi
started=$SECONDS
# run PROGRAM: its JSON results go to $out/PROGRAM.json, what it says on stderr to
# $out/PROGRAM.stderr, shown when it fails. The game's remembered choices and saves are kept in a
# folder of the program's own, so that neither the player's nor another run's change what is
# measured (a remembered tune would play while the game is timed waiting for a click).
run() {
    local home="$out/$1.home"
    mkdir -p "$home/config" "$home/data"
    XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" "$build/bench/$1" "${flags[@]}" \
        --benchmark_report_aggregates_only=true --benchmark_format=json \
        >"$out/$1.json" 2>"$out/$1.stderr" || {
        local code=$?
        tail -n 20 "$out/$1.stderr" >&2
        echo "bench.sh: $1 failed with exit status $code" >&2
        return 1
    }
}
ratios() { python3 "$root/bench/ratios.py" "${judge[@]}" "$@"; }
report() { python3 "$root/bench/report.py" "$@"; }
status=0

run engine_bench || status=1
ratios "$out/engine_bench.json" \
    "engine scales linearly=RunScript/8 / RunScript/1<=9" \
    "engine throughput against a lowering copy=RunScript/8 / LowerCopy/8<=10" || status=1

run render_bench || status=1
ratios "$out/render_bench.json" \
    "ConvertDirect at least twice iconv's throughput=ConvertDirect / IconvEucToUcs2<=0.5" \
    "Convert at least iconv's throughput=Convert / IconvEucToUcs2<=1" \
    "a page of PutText against one drawText=PagePutText / PageDrawText<=4" \
    "an 800-line letter against a 100-line one=Letter/800 / Letter/100<=10" \
    "the same on a new pad each time=LetterOnNewPad/800 / LetterOnNewPad/100<=10" \
    "the same written but not shown=LetterUnshown/800 / LetterUnshown/100<=10" || status=1

run author_bench || status=1
ratios "$out/author_bench.json" \
    "the checker scales linearly=LintScenario/8 / LintScenario/1<=9" \
    "every path of 10 merging choices against 5=AllPaths/10 / AllPaths/5<=9" || status=1
report author "$out/author_bench.json" || status=1

# Without the thread cache, a freed block counts as free: the heap in use is what the run holds.
GLIBC_TUNABLES=glibc.malloc.tcache_count=0 run pages_bench || status=1
ratios "$out/pages_bench.json" \
    "every path of the sample with --pages against without=PlayEachPath/pages:1 / PlayEachPath/pages:0" \
    "heap --pages adds to a plain run of one message, 20,000 pages against 2,000=PagesMemory/20000/iterations:1[added_bytes] / PagesMemory/2000/iterations:1[added_bytes]<=1.2" \
    "for comparison: the whole run's heap, 20,000 pages against 2,000 (the engine holds the script)=PagesMemory/20000/iterations:1[heap_bytes] / PagesMemory/2000/iterations:1[heap_bytes]" ||
    status=1
report pages "$out/pages_bench.json" || status=1

run letters_bench || status=1
ratios "$out/letters_bench.json" \
    "an 800-line filed letter shown again against a 100-line one=LetterAgain/800 / LetterAgain/100<=10" ||
    status=1

run startup_bench || status=1
game=Start/Game/iterations:1/repeats:25/manual_time
empty=Start/EmptyWindow/iterations:1/repeats:25/manual_time
text=Start/TextWindow/iterations:1/repeats:25/manual_time
idle=IdleCpu/iterations:1/repeats:1/manual_time
music=MusicCpu/iterations:1/repeats:1/manual_time
# The game shows Japanese text from its first frame: its start-up is held against a window that
# shows one line of it, which pays for the font database and a Japanese font as the game does.
ratios "$out/startup_bench.json" \
    "start-up to the first painted frame against a window with a line of Japanese text=$game / $text<=1.5" \
    "for comparison: against an empty window=$game / $empty" \
    "processor time of the game waiting for a click, in % of one core=${idle}[cpu_percent]<1" \
    "the same with its tune playing, % more=${music}[cpu_percent] - ${idle}[cpu_percent]<=5" ||
    status=1
report startup "$out/startup_bench.json" || status=1

run music_bench || status=1
ratios "$out/music_bench.json" \
    "checking the largest MIDI file on the GUI thread against a frame=CheckLargest / Frame/manual_time<=1" ||
    status=1
report music "$out/music_bench.json" || status=1

run page_turn_bench || status=1
poll=PollInterval/iterations:10/manual_time
ratios "$out/page_turn_bench.json" \
    "a click to the next page painted in the message window against the poll interval=PageTurn/MessageWindow/iterations:100/manual_time / $poll<=0.2" \
    "the same in the view over the screen=PageTurn/ScreenView/iterations:100/manual_time / $poll<=0.2" ||
    status=1
report page_turn "$out/page_turn_bench.json" || status=1

# Without the thread cache, a freed block counts as free, so the heap in use is what the backlog holds.
GLIBC_TUNABLES=glibc.malloc.tcache_count=0 run comforts_bench || status=1
ratios "$out/comforts_bench.json" \
    "skipping, pages a second=Skipping/iterations:1/manual_time[pages_per_second]>=20" \
    "backlog heap after 2,000 pages against after 1,000 (it keeps the last 1,000)=BacklogMemory/2000/iterations:1[heap_bytes] / BacklogMemory/1000/iterations:1[heap_bytes]<=1.1" ||
    status=1
report comforts "$out/comforts_bench.json" || status=1

run save_bench || status=1
ratios "$out/save_bench.json" \
    "a save of 513 names and 100 letters of 200 lines against a bare write, fsync and rename of its bytes=Save/real_time / BareWrite/real_time<=2" \
    "for comparison: against the bare write with the folder synced too=Save/real_time / BareWriteSyncedFolder/real_time" \
    "for comparison: the bare write with the folder synced against without=BareWriteSyncedFolder/real_time / BareWrite/real_time" ||
    status=1

for program in "${programs[@]}"; do
    [ -e "$out/$program.json" ] || {
        echo "bench.sh: $program is listed but was not run" >&2
        status=1
    }
done
if $smoke; then
    verdict="$([ $status -eq 0 ] && echo "all ran and reported" || echo "FAILED")"
    echo "bench smoke run: ${#programs[@]} programs in $((SECONDS - started)) s, $verdict"
else
    echo "bench: $([ $status -eq 0 ] && echo "every target met" || echo "a target MISSED or a run FAILED")"
fi
exit $status
