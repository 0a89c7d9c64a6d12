// How fast the engine runs a long scenario, next to a plain byte copy that lowers ASCII capitals
// over the same bytes (the least any scanner must do). Read the figures as ratios: the 8 MiB script
// against the 1 MiB one, and the engine's throughput against the copy's.

#include "QMBKernel2.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace {

// A host that answers at once and keeps only counts, so that the engine's own work is measured.
class TBenchHost : public TQMBHost {
public:
    TStoryState StoryState;
    size_t Shown = 0;

    TStoryState &State() override { return StoryState; }
    void DoSync(const std::function<void()> &operation) override { operation(); }
    void Sleep(TWait, int) override {
        StoryState.MessageBusy = false;
        StoryState.ClickFlag = true;
        StoryState.SelectValue = 1;
        StoryState.SelectDone = true;
        StoryState.WaitFlag = false;
    }
    TQMBGeneral *StoryEngine() override { return nullptr; }
    void PictureShow(const std::string &) override {}
    void MIDIPlayerRequest(const std::string &) override {}
    void ShowEventMessage(const std::string &text) override {
        Shown += text.size();
        StoryState.MessageBusy = true;
    }
    void SetMessageShow(bool) override {}
    void AddAlbum(const std::string &, const std::string &) override {}
    void SetMailVisible(bool) override {}
    void ShowReceivePage() override {}
    void ClearItems() override {}
    void AddItem(std::int32_t, const std::string &) override {}
    void ShowSelecter() override {}
    void SetPaper(TLetterPad, const std::string &) override {}
    void AddSheet(TLetterPad, const std::string &) override {}
    void WriteLetter(TLetterPad, const std::string &text) override { Shown += text.size(); }
    void ShowStartWrite() override {}
    void ShowSendWrite() override {}
    void ShowReadDone() override {}
    void ShowReceiveDialog() override {}
    void ShowSendDialog() override {}
    int ShowSendAccept() override { return TQMBSend::AcceptSend; }
    void AddReceivedLetter(const std::string &, const std::string &, const std::string &,
                           const std::string &) override {}
    void AddSentLetter(const std::string &, const std::string &, const std::string &,
                       const std::string &) override {}
};

// One event section of about 2 KiB: Japanese and ASCII text runs, display codes, flags and
// parameters, and conditional areas nested three deep.
std::string EventSection(int number) {
    const std::string japanese =
        "\xA4\xA2\xA4\xCA\xA4\xBF\xA4\xCE\xBC\xEA\xBB\xE6\xA4\xF2"
        "\xC6\xC9\xA4\xDF\xA4\xDE\xA4\xB7\xA4\xBF\xA1\xA3"; // 13 characters
    const std::string name = "f" + std::to_string(number % 50);
    std::string section = "<ml_event><picture bg" + std::to_string(number % 7) + ".bmp>";
    section += "<flagset " + name + "><parmset love 10 5><parmadd count 1 0>";
    for (int line = 0; line < 6; ++line)
        section += japanese + japanese + "<br>Some Text In ASCII, " + japanese + "<p>";
    section += "<flagif " + name + ">" + japanese + japanese + "<parmge love 10>" + japanese +
               "<flagunless never>" + japanese + japanese + "<b>" + japanese + "</b>" +
               "</flagunless>" + japanese + "</parmge><parmlt love 0>" + japanese +
               "</parmlt></flagif>";
    for (int line = 0; line < 12; ++line)
        section += japanese + "<col>" + japanese + "</col>" + japanese + japanese;
    section += "<flagreset " + name + "></ml_event>\n";
    return section;
}

std::string Scenario(size_t size) {
    std::string script;
    for (int number = 0; script.size() < size; ++number)
        script += EventSection(number);
    return script;
}

void RunScript(benchmark::State &state) {
    const std::string script = Scenario(size_t(state.range(0)) << 20);
    TBenchHost host;
    for (auto _ : state) {
        TQMBGeneral engine(host);
        engine.ReadString(script);
        benchmark::DoNotOptimize(host.Shown);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(script.size()));
}

void LowerCopy(benchmark::State &state) {
    const std::string script = Scenario(size_t(state.range(0)) << 20);
    std::string copy(script.size(), '\0');
    for (auto _ : state) {
        std::transform(script.begin(), script.end(), copy.begin(), [](char byte) {
            return (byte >= 'A' && byte <= 'Z') ? char(byte + ('a' - 'A')) : byte;
        });
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(script.size()));
}

BENCHMARK(RunScript)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(LowerCopy)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
