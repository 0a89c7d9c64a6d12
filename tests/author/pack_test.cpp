// The converter: the sample's UTF-8 sources and pictures packed give the bundled scenario byte for
// byte; a character the game can't show is refused at its line and column, and nothing is written.

#include "QMBFolder.h"
#include "QMBPack.h"
#include "scenario_dir.h"
#include "unreadable_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

// A packed story is installed and shared: its scripts and pictures get the mode the author's umask
// gives any new file, not the owner-only mode of a save.
TEST(Pack, WritesItsFilesWithTheModeOfTheUmask) {
    struct Case {
        mode_t umask, mode;
    };
    const Case cases[] = {{022, 0644}, {002, 0664}, {077, 0600}, {0, 0666}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.umask);
        TScenarioDir source, target;
        source.WriteBytes("title.mle", "<ml_event>あ</ml_event>"); // a UTF-8 source
        source.WriteBytes("bg.bmp", "BM");
        const mode_t previous = ::umask(c.umask);
        TQMBPack pack(source.Path, target.Path);
        const bool packed = pack.Pack();
        ::umask(previous);
        ASSERT_TRUE(packed) << testing::PrintToString(pack.Errors);
        for (const char *name : {"title.mle", "bg.bmp"}) {
            struct stat status {};
            ASSERT_EQ(::stat((target.Path / name).c_str(), &status), 0) << name;
            EXPECT_EQ(status.st_mode & 07777, c.mode) << name;
        }
    }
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

// A source that can't be read is an error naming it, not an empty file packed.
TEST(Pack, NamesASourceItCanNotReadAndWritesNothing) {
    TScenarioDir source, target;
    source.WriteBytes("title.mle", "<ml_event>はじめ</ml_event>");
    source.WriteBytes("locked.mle", "<ml_event>中</ml_event>");
    // Sparse: past the limit without writing 16 MiB.
    source.WriteBytes("huge.bmp", "BM");
    std::filesystem::resize_file(source.Path / "huge.bmp", TScenarioFolder::MaxScriptBytes + 1);
    TUnreadableFile locked(source.Path / "locked.mle");
    if (locked.Readable()) GTEST_SKIP() << "this process reads files whatever their permissions";
    TQMBPack pack(source.Path, target.Path / "out");
    EXPECT_FALSE(pack.Pack());
    std::sort(pack.Errors.begin(), pack.Errors.end());
    const std::vector<std::string> errors = {
        "huge.bmp:1:1: error: can't read it: it holds 16777217 bytes; a script file may hold at "
        "most 16 MiB (16777216 bytes)",
        "locked.mle:1:1: error: can't read it: Permission denied"};
    EXPECT_EQ(pack.Errors, errors);
    EXPECT_FALSE(std::filesystem::exists(target.Path / "out"));

    // The tool says so and fails. For root, the tool runs without the capabilities that
    // override read permissions, as this process does.
    std::string wrapper;
    if (::geteuid() == 0) {
        wrapper = "setpriv --inh-caps=-all --bounding-set=-dac_override,-dac_read_search ";
        if (std::system((wrapper + "test -r '" + (source.Path / "locked.mle").string() +
                         "' 2>/dev/null || exit 3")
                            .c_str()) != 3 << 8)
            GTEST_SKIP() << "setpriv can't take the capabilities away from the tool";
    }
    const std::string command = wrapper + QMB_PACK + " '" + source.Path.string() + "' '" +
                                (target.Path / "out").string() + "' 2>&1";
    FILE *pipe = ::popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string output;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, got);
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    EXPECT_NE(output.find("locked.mle:1:1: error: can't read it: Permission denied\n"),
              std::string::npos)
        << output;
    EXPECT_FALSE(std::filesystem::exists(target.Path / "out"));
}

// Two sources for one script: which one won would depend on the order the folder lists them in.
TEST(Pack, RefusesTwoSourcesForOneFile) {
    TScenarioDir source, target;
    source.WriteBytes("title.mle", "<ml_event>一</ml_event>");
    source.WriteBytes("title.mle.utf8", "<ml_event>二</ml_event>");
    source.WriteBytes("other.mle", "<ml_event>三</ml_event>");
    TQMBPack pack(source.Path, target.Path / "out");
    EXPECT_FALSE(pack.Pack());
    const std::vector<std::string> errors = {
        "title.mle:1:1: error: both 'title.mle' and 'title.mle.utf8' become 'title.mle'; keep one "
        "of them"};
    EXPECT_EQ(pack.Errors, errors);
    EXPECT_FALSE(std::filesystem::exists(target.Path / "out"));
}

// A scenario folder that can't be written says where; the tool reports it and fails.
TEST(Pack, NamesTheFolderItCanNotWrite) {
    TScenarioDir source, target;
    source.WriteBytes("title.mle", "<ml_event>はじめ</ml_event>");
    target.WriteBytes("out", "a file where the folder would be");
    TQMBPack pack(source.Path, target.Path / "out");
    try {
        pack.Pack();
        ADD_FAILURE() << "packed into a file";
    } catch (const std::exception &error) {
        EXPECT_NE(std::string(error.what()).find((target.Path / "out").string()), std::string::npos)
            << error.what();
    }
    EXPECT_TRUE(pack.Written.empty());
}

} // namespace
