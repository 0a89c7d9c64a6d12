// How the authors' tools scale: the checker on a long generated scenario against one an eighth of
// its size, and the play-tester's walk of every path through independent choices, whose states
// merge, for ten choices against five. Read the figures as ratios of one run.

#include "QMBLint.h"
#include "QMBPlay.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A scenario folder in the temporary directory, left for the next case of the same size.
std::filesystem::path Folder(const std::string &name) {
    const auto folder = std::filesystem::temp_directory_path() / ("lunaletta-bench-" + name);
    std::filesystem::create_directories(folder);
    return folder;
}

void Write(const std::filesystem::path &file, const std::string &text) {
    std::ofstream(file, std::ios::binary) << text;
}

// About 2 KiB of event section a piece, on many lines, with nested areas, choices and letters.
std::string Sections(size_t size) {
    const std::string japanese = "\xA4\xA2\xA4\xCA\xA4\xBF\xA4\xCE\xBC\xEA\xBB\xE6"; // 6 chars
    std::string script;
    for (int number = 0; script.size() < size; ++number) {
        const std::string flag = "f" + std::to_string(number % 50);
        script += "<ml_event>\n<flagset " + flag + ">\n<parmset love 10 5>\n";
        for (int line = 0; line < 20; ++line)
            script += "  " + japanese + japanese + "<br>\n" + japanese + "<p>\n";
        script += "<flagif " + flag + ">\n<parmge love 10>" + japanese + "<b>" + japanese +
                  "</b></parmge>\n</flagif>\n<select s><item 1>" + japanese + "</item><item 2>" +
                  japanese + "</item></select>\n<parmeq s 1>" + japanese + "</parmeq>\n";
        for (int line = 0; line < 12; ++line)
            script += japanese + "<col>" + japanese + "</col>" + japanese + "\n";
        script += "</ml_event>\n";
    }
    return script + "<fileread end>\n";
}

void LintScenario(benchmark::State &state) {
    const auto folder = Folder("lint" + std::to_string(state.range(0)));
    const std::string script = Sections(size_t(state.range(0)) << 20);
    Write(folder / "title.mle", script);
    for (auto _ : state) {
        TQMBLint lint(folder);
        lint.Check();
        benchmark::DoNotOptimize(lint.Findings.size());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(script.size()));
}

// Choices of two phrases whose values are forgotten after their text is written: every choice is
// met in the same state whichever phrase came before.
void AllPaths(benchmark::State &state) {
    const auto choices = int(state.range(0));
    const auto folder = Folder("paths" + std::to_string(choices));
    std::string script = "<ml_event>";
    for (int choice = 0; choice < choices; ++choice)
        script += "<select c><item 1>\xB0\xEC</item><item 2>\xC6\xF3</item></select>"
                  "<parmeq c 1>\xA4\xA2</parmeq><parmeq c 2>\xA4\xA4</parmeq><parmset c 0 0>";
    Write(folder / "title.mle", script + "</ml_event><fileread end>");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    int runs = 0;
    for (auto _ : state) {
        TQMBPlay play;
        play.AllPaths();
        runs = play.EngineRuns;
    }
    std::filesystem::current_path(previous);
    state.counters["engine_runs"] = runs;
}

BENCHMARK(LintScenario)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(AllPaths)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace

// The walk draws each path's letters with the game's pads, which are widgets.
int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
