// Reading script files: line joining, line ends, bad files.

#include "QMBKernel2.h"
#include "play.h"
#include "scenario_dir.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The base engine, which runs only the event sections of a file, showing its buffer as an event
// message would be shown.
class TBaseEngine : public TQMBEngine {
public:
    using TQMBEngine::TQMBEngine;
    void DoMesDisp() override { Host.ShowEventMessage(Telling); }
};

std::string ReadWithBase(TScriptedPlayer &player) {
    TBaseEngine engine(player);
    try {
        engine.ReadFile("title.mle");
        player.Record("end");
    } catch (const std::exception &error) {
        player.Record(std::string("error ") + error.what());
    }
    return player.TranscriptText();
}

TEST(Reading, JoinsLinesWithNothingBetween) {
    struct Case {
        const char *file;
        const char *shown;
    };
    const Case cases[] = {
        {"<ml_event>\nabc\ndef\n</ml_event>", "abcdef"},
        {"<ml_event>\r\nabc\r\ndef\r\n</ml_event>\r\n", "abcdef"},
        {"<ml_event>\n   abc  \t\n\tdef   \n</ml_event>", "abcdef"},
        {"<ml_event>\nab cd\n</ml_event>", "ab cd"},
        // A tag broken after a blank loses the blank and becomes a tag nobody knows.
        {"<ml_event><flagset met><flagif\nmet>A</flagif>B</ml_event>", "ab"},
        {"<ml_event>a\rb</ml_event>", "ab"},
        {"<ml_event>last line without end</ml_event>", "last line without end"},
    };
    for (const Case &c : cases) {
        TScenarioDir dir;
        dir.Write("title.mle", c.file);
        TScriptedPlayer player;
        EXPECT_EQ(ReadWithBase(player), Lines({"message " + std::string(c.shown), "read", "end"}))
            << c.file;
    }
}

TEST(Reading, RunsEventSectionsAndShowsTheirTextOnceAtTheEnd) {
    TScenarioDir dir;
    dir.Write("title.mle", "<ml_receive>x<ml_event>one<picture a.bmp>two</ml_event></ml_receive>"
                           "<ml_event>three</ml_event>");
    TScriptedPlayer player;
    EXPECT_EQ(ReadWithBase(player), Lines({"message one", "read", "picture a.bmp", "message two",
                                           "read", "message three", "read", "end"}));
}

TEST(Reading, LowersPictureNames) {
    TScenarioDir dir;
    dir.Write("title.mle", "<ml_event><picture CG01.BMP></ml_event><fileread end>");
    TScriptedPlayer player;
    player.PlayStory();
    EXPECT_EQ(player.TranscriptText(), Lines({"mail pages hidden", "picture cg01.bmp", "end"}));
}

TEST(Reading, EndsTheRunOnAMissingFile) {
    TScenarioDir dir;
    TScriptedPlayer player;
    player.PlayStory();
    EXPECT_EQ(player.TranscriptText(),
              "error title.mle: can't open the script file: No such file or directory");
}

TEST(Reading, RunsNothingFromAnEmptyFile) {
    TScenarioDir dir;
    dir.Write("title.mle", "\n   \n\t\n");
    TScriptedPlayer player;
    EXPECT_EQ(ReadWithBase(player), "end");
}

TEST(Reading, SurvivesRandomBytes) {
    // Random bytes inside an event and a letter: whatever they hold, the run ends, with or
    // without an error, and nothing crashes or hangs.
    std::mt19937 random(2026);
    for (int round = 0; round < 20; ++round) {
        std::string noise(64 * 1024, '\0');
        for (char &byte : noise)
            byte = char(random());
        TScenarioDir dir;
        dir.WriteBytes("title.mle", (round % 2 ? "<ml_event>" : "<ml_receive>") + noise +
                                        "</ml_event></ml_receive><fileread end>");
        TScriptedPlayer player;
        player.Drops.assign(64, 0);
        player.PlayStory();
        const std::string last = player.Transcript().back();
        EXPECT_TRUE(last == "end" || last.rfind("error ", 0) == 0) << last;
    }
}

TEST(Reading, RunsATenMebibyteFile) {
    TScenarioDir dir;
    std::string script = "<ml_event>";
    while (script.size() < 10u * 1024 * 1024)
        script += "<flagset a><flagif a>ある日のこと。</flagif><parmadd n 1 0>\n";
    script += "<parmge n 100000>done</parmge></ml_event><fileread end>";
    dir.WriteBytes("title.mle", Euc(script));
    TScriptedPlayer player;
    player.PlayStory();
    const auto lines = player.Transcript();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].substr(0, 29), "message ある日のこと。");
    EXPECT_EQ(lines[1].substr(lines[1].size() - 4), "done");
    EXPECT_EQ(lines[3], "end");
}

} // namespace
