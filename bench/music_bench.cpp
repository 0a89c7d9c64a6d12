// Music: the check of a tune's file on the GUI thread, for the largest file the reader takes,
// against a frame at 60 Hz; and the synthesizer rendering the bundled opening tune, a second of
// sound at a time, as a share of one core.

#include "midifile.h"
#include "synthesizer.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string Big(unsigned value, int bytes) {
    std::string out;
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out += char((value >> shift) & 0xFF);
    return out;
}

std::string Number(unsigned value) {
    std::string out(1, char(value & 0x7F));
    while (value >>= 7)
        out.insert(out.begin(), char(0x80 | (value & 0x7F)));
    return out;
}

// As much work as the reader can be given: every event the limit allows, in running status,
// and a system exclusive message that fills the file to its limit.
std::string LargestTune() {
    std::string events = std::string("\x00\x90\x3c\x64", 4);
    for (std::int64_t at = 2; at < MaxMidiEvents - 1; ++at)
        events += at % 2 ? std::string("\x01\x3c\x00", 3) : std::string("\x00\x3c\x64", 3);
    // The header, the track's head, the message's delta, status and four-byte length, the end mark.
    const std::size_t data = std::size_t(MaxMidiFileBytes) - (14 + 8 + events.size() + 6 + 4);
    events += std::string("\x00\xf0", 2) + Number(unsigned(data)) + std::string(data - 1, '\x01') +
              "\xf7";
    const std::string track = events + std::string("\x00\xff\x2f\x00", 4);
    return "MThd" + Big(6, 4) + Big(0, 2) + Big(1, 2) + Big(96, 2) + "MTrk" +
           Big(unsigned(track.size()), 4) + track;
}

void CheckLargest(benchmark::State &state) {
    QTemporaryDir folder;
    const std::string path = (std::filesystem::path(folder.path().toStdString()) / "big.mid");
    const std::string tune = LargestTune();
    std::ofstream(path, std::ios::binary) << tune;
    if (tune.size() != std::size_t(MaxMidiFileBytes)) state.SkipWithError("not the largest file");
    TMidiFile file;
    for (auto _ : state)
        file = TMidiFile::Read(ReadMidiFile(path));
    state.counters["bytes"] = double(tune.size());
    state.counters["events"] = double(file.Events);
}
BENCHMARK(CheckLargest)->Unit(benchmark::kMillisecond);

// A frame at 60 Hz, slept: the yardstick for the check.
void Frame(benchmark::State &state) {
    for (auto _ : state)
        state.SetIterationTime(1.0 / 60);
}
BENCHMARK(Frame)->UseManualTime()->Unit(benchmark::kMillisecond);

void RenderSecond(benchmark::State &state) {
    std::ifstream in(std::filesystem::path(LUNALETTA_SCENARIO_DIR) / "opening.mid",
                     std::ios::binary);
    const std::string tune{std::istreambuf_iterator<char>(in), {}};
    TSynthesizer synth(TSynthesizer::DefaultSoundFont, TSynthesizer::TOutput::Memory);
    synth.Play(tune);
    for (auto _ : state)
        for (int block = 0; block < TSynthesizer::SampleRate / 1024; ++block)
            benchmark::DoNotOptimize(synth.Render(1024));
}
BENCHMARK(RenderSecond)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
