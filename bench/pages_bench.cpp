// What laying pages out costs the play-tester: every path of the bundled story, each played once
// along its choices, with --pages against plain qmb-play, and one run with --shots (with and
// without the message window), its time divided by the pages and letters it wrote
// (scripts/bench.sh divides). Read the first as a ratio of one run. And the heap --pages holds
// while it lays out one long message, at 20,000 pages against 2,000: the pages stream, so the
// two are all but equal.

#include "QMBPlay.h"
#include "scenario_dir.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <malloc.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The choices of every path of the story, as the walk's path lines give them.
std::vector<std::vector<std::int32_t>> EveryPath() {
    std::vector<std::vector<std::int32_t>> paths;
    TQMBPlay walk;
    walk.Output = [&](const std::string &line) {
        const std::string mark = R"("type":"path","choices":[)";
        const size_t at = line.find(mark);
        if (at == std::string::npos) return;
        std::vector<std::int32_t> choices;
        const char *cursor = line.data() + at + mark.size();
        const char *end = line.data() + line.size();
        while (cursor < end && *cursor != ']') {
            std::int32_t value = 0;
            const auto [next, error] = std::from_chars(cursor, end, value);
            if (error != std::errc()) break;
            choices.push_back(value);
            cursor = next + (next < end && *next == ',');
        }
        paths.push_back(std::move(choices));
    };
    walk.AllPaths();
    return paths;
}

// Each path played once along its choices, the way an author plays one, with and without the
// pages laid out: the walk itself lists no pages.
void PlayEachPath(benchmark::State &state) {
    const TInFolder inScenario(LUNALETTA_SCENARIO_DIR); // as qmb-play runs
    const std::vector<std::vector<std::int32_t>> paths = EveryPath();
    size_t lines = 0;
    for (auto _ : state) {
        for (const std::vector<std::int32_t> &choices : paths) {
            TQMBPlay play;
            play.Choices = choices;
            play.Pages = state.range(0) != 0;
            play.Output = [&](const std::string &) { ++lines; };
            play.PlayOnce();
        }
    }
    state.counters["paths"] = double(paths.size());
    state.counters["lines"] = double(lines) / double(state.iterations());
}
BENCHMARK(PlayEachPath)->ArgName("pages")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void Shots(benchmark::State &state) {
    const TInFolder inScenario(LUNALETTA_SCENARIO_DIR); // as qmb-play runs
    const auto folder = std::filesystem::temp_directory_path() / "lunaletta-bench-shots";
    std::filesystem::create_directories(folder);
    size_t pictures = 0;
    for (auto _ : state) {
        TQMBPlay play;
        play.ShotsDir = folder.string();
        play.MessageWindow = state.range(0) != 0;
        play.Output = [&](const std::string &line) {
            pictures += line.find("\"shot\":") != std::string::npos;
        };
        play.PlayOnce();
    }
    state.counters["pictures"] = double(pictures) / double(state.iterations());
    std::filesystem::remove_all(folder);
}
// The message window's view alone, or the whole screen with the view over it.
BENCHMARK(Shots)->ArgName("window")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The heap in use: small blocks, and the large ones glibc maps on their own (a page's picture).
std::size_t HeapInUse() {
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

// The most heap in use while qmb-play plays the scenario, over the heap before it.
std::size_t RunHeap(bool pages, std::size_t &laid) {
    TQMBPlay play;
    play.Pages = pages;
    laid = 0;
    const std::size_t before = HeapInUse();
    std::size_t peak = before;
    play.Output = [&](const std::string &line) {
        laid += line.rfind(R"({"type":"page")", 0) == 0;
        peak = std::max(peak, HeapInUse());
    };
    play.PlayOnce();
    return peak - before;
}

// One event message of that many pages, each two short paragraphs, played with --pages and
// without. The engine holds the script and the message whole, as the game does, so that part
// grows with the pages either way; what --pages adds over the plain run of the same message is
// what laying out holds, which streaming keeps to one page: the same at 20,000 pages as at 2,000.
// scripts/bench.sh turns glibc's thread cache off, so freed blocks count as free.
void PagesMemory(benchmark::State &state) {
    const int pages = int(state.range(0));
    TScenarioDir dir;
    std::string script = "<ml_event>";
    for (int page = 1; page <= pages; ++page)
        script += "第" + std::to_string(page) + "頁。夕暮れの空が、ゆっくりと藍色に染まっていく。<p>"
                  "風が窓を鳴らした。<pause>";
    dir.Write("title.mle", script + "</ml_event><fileread end>");
    std::size_t plain = 0, laidOut = 0, laid = 0;
    for (auto _ : state) {
        plain = RunHeap(false, laid);
        laidOut = RunHeap(true, laid);
    }
    state.counters["pages"] = double(laid);
    state.counters["heap_bytes"] = double(laidOut);
    state.counters["plain_heap_bytes"] = double(plain);
    state.counters["added_bytes"] = double(laidOut) - double(plain);
}
BENCHMARK(PagesMemory)->Arg(2000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
