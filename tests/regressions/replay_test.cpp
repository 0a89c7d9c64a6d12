/*
 * Replays the kept fuzzer inputs and the seed corpus of each fuzz target through that target's
 * entry function, expecting an empty string back for every file. ReplayTest is parameterised by
 * TTarget, which pairs a folder name with its entry. SetUp calls FuzzViewsSetUp before every test.
 * KeptInputs accepts a missing or empty folder, while SeedCorpus needs at least one file.
 */
#include "entries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

using TEntry = std::function<std::string(std::string_view)>;

// Streams the whole buffer in binary mode, so bytes of any value, zero included, come through
// unchanged.
std::string ReadBytes(const std::filesystem::path &file) {
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    return bytes.str();
}

// Runs every file of the folder through the entry; a sanitizer build also catches what the
// fuzzer's sanitizers caught. Gives back how many files there were.
int Replay(const std::filesystem::path &folder, const TEntry &entry) {
    int files = 0;
    // A missing folder counts as zero files instead of failing.
    if (!std::filesystem::is_directory(folder)) return files;
    for (const auto &item : std::filesystem::directory_iterator(folder)) {
        // README.md is skipped and not counted.
        if (!item.is_regular_file() || item.path().filename() == "README.md") continue;
        ++files;
        // Any text the entry gives back fails the test, with the file's path.
        EXPECT_EQ(entry(ReadBytes(item.path())), "") << item.path();
    }
    return files;
}

struct TTarget {
    const char *Name;
    TEntry Entry;
};

// Lets the framework print a target by its name in messages.
void PrintTo(const TTarget &target, std::ostream *out) {
    *out << target.Name;
}

class ReplayTest : public testing::TestWithParam<TTarget> {
protected:
    void SetUp() override { FuzzViewsSetUp(); }
};

TEST_P(ReplayTest, KeptInputs) {
    Replay(std::filesystem::path(LUNALETTA_REGRESSIONS_DIR) / GetParam().Name, GetParam().Entry);
}

TEST_P(ReplayTest, SeedCorpus) {
    EXPECT_GT(Replay(std::filesystem::path(LUNALETTA_CORPUS_DIR) / GetParam().Name,
                     GetParam().Entry),
              0);
}

// The generator names each instance after its folder, e.g. "story".
INSTANTIATE_TEST_SUITE_P(Targets, ReplayTest,
                         testing::Values(TTarget{"story", FuzzStory}, TTarget{"euc", FuzzEuc},
                                         TTarget{"views", FuzzViews},
                                         TTarget{"picture", FuzzPicture},
                                         TTarget{"midi", FuzzMidi},
                                         TTarget{"save", FuzzSave}),
                         [](const auto &info) { return std::string(info.param.Name); });

} // namespace
