// What saving the player's place costs on disk: a save of a full parameter store and 100 filed
// letters of 200 lines each, encoded and written whole (temporary file, fsync, rename, fsync of the
// folder), against a bare write, fsync and rename of the same number of bytes. Read the figure as
// the ratio of the two, measured in the same run on the same disk.

#include "QMBSave.h"
#include "savefile.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

TSaveGame BigSave() {
    TSaveGame save;
    save.NextFile = "letter9.mle";
    for (int at = 0; at < 513; ++at) {
        save.ParamNames.push_back("parameter" + std::to_string(at));
        save.ParamValues.push_back(at * 7 - 100);
    }
    // A line of a letter: 20 two-byte characters and a line break code.
    std::string line;
    for (int at = 0; at < 20; ++at)
        line += "\xA4\xA2";
    line += "\xFF\xF0";
    std::string body;
    for (int at = 0; at < 200; ++at)
        body += line;
    for (int at = 0; at < 50; ++at) {
        save.Received.push_back({"mail" + std::to_string(at), "header.bmp", "footer.bmp", body});
        save.Sent.push_back({"sent" + std::to_string(at), "header.bmp", "footer.bmp", body});
    }
    return save;
}

struct TFolder {
    TFolder() {
        char name[] = "/tmp/lunaletta-save-bench-XXXXXX";
        Path = ::mkdtemp(name);
    }
    ~TFolder() { std::filesystem::remove_all(Path); }
    std::filesystem::path Path;
};

void Save(benchmark::State &state) {
    const TSaveGame save = BigSave();
    TFolder folder;
    const std::string path = (folder.Path / "one.save").string();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string encoded = save.Encode();
        TSaveFile::Write(path, encoded);
        bytes = encoded.size();
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(Save)->UseRealTime()->Unit(benchmark::kMillisecond);

// The part of a save that is ours alone, for reading the figure above.
void Encode(benchmark::State &state) {
    const TSaveGame save = BigSave();
    for (auto _ : state)
        benchmark::DoNotOptimize(save.Encode());
}
BENCHMARK(Encode)->UseRealTime()->Unit(benchmark::kMillisecond);

void BareWrite(benchmark::State &state) {
    const std::string bytes(BigSave().Encode().size(), 'x');
    TFolder folder;
    const std::string path = (folder.Path / "one.save").string();
    const std::string temporary = path + ".new";
    for (auto _ : state) {
        const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (file < 0 || ::write(file, bytes.data(), bytes.size()) != ssize_t(bytes.size()) ||
            ::fsync(file) != 0 || ::close(file) != 0 ||
            ::rename(temporary.c_str(), path.c_str()) != 0) {
            state.SkipWithError("the bare write failed");
            break;
        }
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BareWrite)->UseRealTime()->Unit(benchmark::kMillisecond);

// The bare write with the folder synced after the rename, as a save must: the floor of the figure.
void BareWriteSyncedFolder(benchmark::State &state) {
    const std::string bytes(BigSave().Encode().size(), 'x');
    TFolder folder;
    const std::string path = (folder.Path / "one.save").string();
    const std::string temporary = path + ".new";
    for (auto _ : state) {
        const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int directory = ::open(folder.Path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (file < 0 || ::write(file, bytes.data(), bytes.size()) != ssize_t(bytes.size()) ||
            ::fsync(file) != 0 || ::close(file) != 0 ||
            ::rename(temporary.c_str(), path.c_str()) != 0 || ::fsync(directory) != 0 ||
            ::close(directory) != 0) {
            state.SkipWithError("the bare write failed");
            break;
        }
    }
}
BENCHMARK(BareWriteSyncedFolder)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
