// Reading script files: line joining, line ends, bad files.

#include "QMBKernel2.h"
#include "play.h"
#include "scenario_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <random>
#include <sys/stat.h>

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

// Authors write UTF-8: a file in UTF-8 plays exactly as the same file saved in EUC-JP, the
// first file too, with its opening scene; a character the game can't show ends the run at its
// line and column, in whichever file it stands.
TEST(Reading, ReadsAUtf8FileAsTheSameFileInEucJp) {
    struct Case {
        const char *title;    // UTF-8
        const char *included; // UTF-8; "" for none
        const char *error;    // the run's last line when a character is refused; "" when it ends
    };
    const std::string refused = " is not a JIS X 0208 character; the game shows only ASCII and "
                                "those (no half-width katakana, no supplementary kanji, no emoji)";
    const Case cases[] = {
        // Japanese right before '<': garbled bytes once swallowed the tag and the scene.
        {"<ml_event><meswinon>春の夕暮れ。<pause>空が<b>藍色</b>に。</ml_event><fileread end>", "",
         ""},
        {"\xEF\xBB\xBF<ml_event>\r\n  始まり\r\n<include inc.mle>\r\n</ml_event><fileread end>",
         "<ml_event>月の〓、「夜」。</ml_event>", ""},
        {"<ml_event>\n  ｱの話</ml_event><fileread end>", "", "error title.mle:2:3: U+FF71"},
        {"<ml_event>\n<include inc.mle></ml_event><fileread end>", "<ml_event>月\n夜😀</ml_event>",
         "error inc.mle:2:2: U+1F600"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        std::string euc;
        if (!*c.error) {
            TScenarioDir dir;
            const std::string title = c.title;
            dir.Write("title.mle", title.rfind("\xEF\xBB\xBF", 0) == 0 ? title.substr(3) : title);
            if (*c.included) dir.Write("inc.mle", c.included);
            TScriptedPlayer player;
            player.PlayStory();
            euc = player.TranscriptText();
        }
        TScenarioDir dir;
        dir.WriteBytes("title.mle", c.title);
        if (*c.included) dir.WriteBytes("inc.mle", c.included);
        TScriptedPlayer player;
        player.PlayStory();
        if (*c.error)
            EXPECT_EQ(player.Transcript().back(), c.error + refused);
        else
            EXPECT_EQ(player.TranscriptText(), euc);
    }
}

// EUC-JP kanji such as 表 (C9 BD) and 裏 (CE A2) are also valid UTF-8, for Latin letters the game
// can't show: such a file is EUC-JP and reads as it always did.
TEST(Reading, ReadsEucJpThatIsAlsoValidUtf8AsEucJp) {
    TScenarioDir dir;
    dir.Write("title.mle", "<ml_event>表裏</ml_event><fileread end>");
    TScriptedPlayer player;
    player.PlayStory();
    EXPECT_EQ(player.TranscriptText(), Lines({"mail pages hidden", "message 表裏", "read", "end"}));
}

TEST(Reading, EndsTheRunOnAMissingFile) {
    TScenarioDir dir;
    TScriptedPlayer player;
    player.PlayStory();
    EXPECT_EQ(player.TranscriptText(),
              "error title.mle: can't open the script file: No such file or directory");
}

// Every file that can't be read ends the run with the engine's own error, naming the file that
// asked for it and the line of the tag that did.
TEST(Reading, NamesTheUnreadableFileAndTheFileThatAskedForIt) {
    struct Case {
        const char *title;
        const char *error;
    };
    const Case cases[] = {
        {"<ml_event>\n</ml_event>\n<fileread >",
         "title.mle:3: can't open the script file '': the name is empty"},
        {"<fileread folder>", "title.mle:1: can't open the script file 'folder': Is a directory"},
        {"<ml_event>a\n<include folder>\n</ml_event>",
         "title.mle:2: can't open the script file 'folder': Is a directory"},
        {"<ml_event>\n<flagif x>\n</flagif>\n<flagunless x>b\n  <parmeq y 0>\n"
         "<include gone.mle></parmeq></flagunless></ml_event>",
         "title.mle:6: can't open the script file 'gone.mle': No such file or directory"},
        {"<ml_event>\n<fileread folder>\n</ml_event>",
         "title.mle:2: can't open the script file 'folder': Is a directory"},
        {"<ml_event>\n<flagunless x><fileread gone.mle>\n</flagunless></ml_event>",
         "title.mle:2: can't open the script file 'gone.mle': No such file or directory"},
        {"<fileread next.mle>", "next.mle:3: parmset: 'x' is not a number"},
        // Neither may hang the story: one never gets a writer, the other never ends.
        {"<fileread pipe>", "title.mle:1: can't open the script file 'pipe': not a regular file"},
        {"<ml_event>\n<include zero>\n</ml_event>",
         "title.mle:2: can't open the script file 'zero': 'zero' leads through a link to "
         "/dev/zero, outside the scenario folder; a scenario reads files only inside its folder"},
    };
    for (const Case &c : cases) {
        TScenarioDir dir;
        std::filesystem::create_directory(dir.Path / "folder");
        ASSERT_EQ(::mkfifo((dir.Path / "pipe").c_str(), 0600), 0);
        std::filesystem::create_symlink("/dev/zero", dir.Path / "zero");
        dir.Write("next.mle", "<ml_event>\n<parmset a 1 0>\n  <picture a.bmp><parmset b x 0>\n"
                              "</ml_event><fileread end>");
        dir.Write("title.mle", c.title);
        TScriptedPlayer player;
        player.PlayStory();
        EXPECT_EQ(player.Transcript().back(), std::string("error ") + c.error) << c.title;
    }
}

// The line of a failing tag is found through areas that run inside one another, in the file the
// tag stands in, also when that file was included.
TEST(Reading, NamesTheLineOfAFailingTag) {
    TScenarioDir dir;
    dir.Write("title.mle", "<memo top>\n<ml_event>\n<include inner.mle><fileread end></ml_event>");
    dir.Write("inner.mle", "<ml_receive>\r\n<title>a</title>\r\n<flagset f>\r\n"
                           "<flagif f> text <p>\r\n<flagif f><b>\r\n   <parmge n 1O>"
                           "</flagif></flagif></ml_receive>");
    TScriptedPlayer player;
    player.PlayStory();
    EXPECT_EQ(player.Transcript().back(), "error inner.mle:6: parmge: '1o' is not a number");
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
