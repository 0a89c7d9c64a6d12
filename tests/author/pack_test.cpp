// The converter: the sample's UTF-8 sources and pictures packed give the bundled scenario byte for
// byte; a character the game can't show is refused at its line and column, and nothing is written.

#include "QMBPack.h"
#include "scenario_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string Bytes(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(Pack, TheSamplesSourcesPackIntoTheBundledScenario) {
    TScenarioDir source, target;
    const std::filesystem::path scenario = LUNALETTA_SCENARIO_DIR;
    for (const auto &entry : std::filesystem::directory_iterator(LUNALETTA_SAMPLE_SOURCES))
        std::filesystem::copy(entry.path(), source.Path / entry.path().filename());
    for (const auto &entry : std::filesystem::directory_iterator(scenario))
        if (entry.path().extension() == ".bmp" || entry.path().extension() == ".mid")
            std::filesystem::copy(entry.path(), source.Path / entry.path().filename());
    TQMBPack pack(source.Path, target.Path);
    ASSERT_TRUE(pack.Pack()) << testing::PrintToString(pack.Errors);
    size_t compared = 0;
    for (const auto &entry : std::filesystem::directory_iterator(scenario)) {
        SCOPED_TRACE(entry.path().filename().string());
        ASSERT_TRUE(std::filesystem::exists(target.Path / entry.path().filename()));
        EXPECT_EQ(Bytes(target.Path / entry.path().filename()), Bytes(entry.path()));
        ++compared;
    }
    EXPECT_EQ(pack.Written.size(), compared); // nothing more than the scenario
}

TEST(Pack, RefusesWhatEucJpCanNotHoldAtItsLineAndColumnAndWritesNothing) {
    struct Case {
        const char *name;
        std::string text;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"title.mle",
         "<ml_event>\nあいｱう\n</ml_event>",
         {"title.mle:2:3: error: 'ｱ' is not a JIS X 0208 character; the game shows only ASCII and "
          "those (no half-width katakana, no supplementary kanji, no emoji)"}},
        {"title.mle.utf8",
         "<ml_event>\n\n  𠮷と😀</ml_event>",
         {"title.mle:3:3: error: '𠮷' is not a JIS X 0208 character; the game shows only ASCII and "
          "those (no half-width katakana, no supplementary kanji, no emoji)",
          "title.mle:3:5: error: '😀' is not a JIS X 0208 character; the game shows only ASCII "
          "and those (no half-width katakana, no supplementary kanji, no emoji)"}},
        {"title.mle",
         "<ml_event>\nab\x82\xA0</ml_event>",
         {"title.mle:2:3: error: the bytes are not UTF-8; write the sources in UTF-8"}},
        {"Title.mle",
         "<ml_event></ml_event>",
         {"Title.mle:1:1: error: scripts name files in small letters only; name the file so"}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.text);
        TScenarioDir source, target;
        source.WriteBytes(test.name, test.text);
        source.WriteBytes("sky.bmp", "BM");
        TQMBPack pack(source.Path, target.Path / "out");
        EXPECT_FALSE(pack.Pack());
        EXPECT_EQ(pack.Errors, test.errors);
        EXPECT_FALSE(std::filesystem::exists(target.Path / "out"));
    }
}

// A byte-order mark is dropped, and line ends and ASCII pass as they are.
TEST(Pack, ConvertsToTheBytesTheGameReads) {
    TQMBPack pack(".", ".");
    EXPECT_EQ(pack.Convert("a.mle", "\xEF\xBB\xBF<p>あ〜\r\nA"), "<p>\xA4\xA2\xA1\xC1\r\nA");
    EXPECT_TRUE(pack.Errors.empty());
}

} // namespace
