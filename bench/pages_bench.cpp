// What laying pages out costs the play-tester: every path of the bundled story with --pages
// against plain qmb-play, and one run with --shots (with and without the message window), its
// time divided by the pages and letters it wrote (scripts/bench.sh divides). Read the first as a
// ratio of one run.

#include "QMBPlay.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <filesystem>

namespace {

// Runs in the bundled story's folder, as qmb-play does.
class TInScenario {
public:
    TInScenario() : Previous(std::filesystem::current_path()) {
        std::filesystem::current_path(LUNALETTA_SCENARIO_DIR);
    }
    ~TInScenario() { std::filesystem::current_path(Previous); }

private:
    std::filesystem::path Previous;
};

void PlayAllPaths(benchmark::State &state) {
    const TInScenario inScenario;
    size_t lines = 0;
    for (auto _ : state) {
        TQMBPlay play;
        play.Pages = state.range(0) != 0;
        play.Output = [&](const std::string &) { ++lines; };
        play.AllPaths();
        benchmark::DoNotOptimize(play.Paths);
    }
    state.counters["lines"] = double(lines) / double(state.iterations());
}
BENCHMARK(PlayAllPaths)->ArgName("pages")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void Shots(benchmark::State &state) {
    const TInScenario inScenario;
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

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
