// The checker: each broken fixture holds one mistake, and the checker reports exactly that one,
// at its line and column; the bundled sample is clean.

#include "QMBLint.h"
#include "hostile_pictures.h"
#include "midi_files.h"
#include "midifile.h"
#include "scenario_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QImage>

#include <filesystem>
#include <fstream>

namespace {

std::vector<std::string> Lint(const TScenarioDir &dir) {
    TQMBLint lint(dir.Path);
    lint.Check();
    std::vector<std::string> lines;
    for (const auto &finding : lint.Findings)
        lines.push_back(TQMBLint::Text(finding));
    return lines;
}

void WritePicture(const TScenarioDir &dir, const std::string &name) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(0);
    image.save(QString::fromStdString((dir.Path / name).string()), "BMP");
}

TEST(Lint, ReportsEachMistakeAtItsLineAndColumn) {
    struct Case {
        const char *title;                 // UTF-8, one mistake in an otherwise clean story
        std::vector<std::string> findings; // the mistake, then what follows from it
    };
    const Case cases[] = {
        {"<ml_event>\n  <frobnicate>\n</ml_event><fileread end>",
         {"title.mle:2:3: warning: unknown tag <frobnicate>; it does nothing"}},
        {"<ml_event>\n<readdone>\n</ml_event><fileread end>",
         {"title.mle:2:1: warning: <readdone> does nothing in an ml_event section; only "
          "ml_receive knows it"}},
        {"<ml_event>\n<flagif met>あ\n</ml_event><fileread end>",
         {"title.mle:2:1: error: <flagif> has no </flagif>: the area takes the rest of the text"}},
        {"<ml_event>\n<flagif met>あ<memo see /flagif></flagif></ml_event><fileread end>",
         {"title.mle:2:14: warning: '<memo see /flagif>' closes the <flagif> area, as it holds "
          "'/flagif'",
          "title.mle:2:32: warning: </flagif> closes no area here and does nothing"}},
        {"<ml_event>\n<parmset love 10 5 >\n</ml_event><fileread end>",
         {"title.mle:2:19: warning: a blank before '>' counts as one more argument: <parmset> "
          "needs exactly 3 arguments and has 4: it does nothing"}},
        {"<ml_event>\n<parmeq love>あ</parmeq>\n</ml_event><fileread end>",
         {"title.mle:2:1: warning: <parmeq> needs exactly 2 arguments and has 1: it does "
          "nothing, and what it encloses runs every time",
          "title.mle:2:15: warning: </parmeq> closes no area here and does nothing"}},
        {"<ml_event>\n<flagif\nmet>あ</flagif>\n</ml_event><fileread end>",
         {"title.mle:2:1: warning: unknown tag <flagifmet>; it does nothing",
          "title.mle:2:8: warning: the tag goes on on the next line and the line break is "
          "dropped with the blanks around it: it reads as '<flagifmet>'",
          "title.mle:3:6: warning: </flagif> closes no area here and does nothing"}},
        {"<ml_event>\n<parmadd love 1O 0>\n</ml_event><fileread end>",
         {"title.mle:2:1: error: <parmadd>: '1o' is not a number, which ends the story run"}},
        {"<ml_event>\n<include gone.mle>\n</ml_event><fileread end>",
         {"title.mle:2:1: error: <include> names 'gone.mle', which is missing"}},
        {"<ml_event>\n<picture Upper.BMP>\n</ml_event><fileread end>",
         {"title.mle:2:1: warning: <picture> names 'upper.bmp', which is there only as "
          "'Upper.bmp'; "
          "the game looks for the name in small letters, rename the file"}},
        {"<ml_event>\n<select a></select>\n</ml_event><fileread end>",
         {"title.mle:2:1: warning: <select> offers no <item>: it shows nothing and doesn't wait"}},
        {"<ml_event>\n<select a><item 1>a</item><item 2>b</item><item 3>c</item><item 4>d</item>"
         "<item 5>e</item><item 6>f</item><item 7>g</item></select>\n</ml_event><fileread end>",
         {"title.mle:2:1: warning: <select> has 7 items; the palette offers only the first six"}},
        {"<ml_event>\n<flagset a>\n<parmadd a 1 0>\n</ml_event><fileread end>",
         {"title.mle:3:1: warning: 'a' is used as a number here and as a flag at line 2 of "
          "title.mle: a flag is set only at exactly 1 and unset only at exactly 0"}},
        {"<ml_event>\n<album sky.bmp t>\n<album sky.bmp t>\n</ml_event><fileread end>",
         {"title.mle:3:1: warning: the album has a picture titled 't' (line 2 of title.mle): this "
          "one is not added"}},
        {"<ml_event>\n<album sky.bmp t><album broken.bmp u>\n</ml_event><fileread end>",
         {"title.mle:2:18: warning: <album> names 'broken.bmp', which fails to load as a picture"}},
        {"<ml_receive><title>a</title></ml_receive>\n<ml_receive><title>a</title></ml_receive>"
         "<fileread end>",
         {"title.mle:2:1: warning: a letter titled 'a' was filed before (line 1 of title.mle): "
          "this one is not filed"}},
        {"<ml_event>\n<picture sky.bmp>\n</ml_event><fileread title.mle>",
         {"title.mle:1:1: warning: no chain of fileread from title.mle reaches 'end': the story "
          "never ends"}},
        {"<ml_event>\n<picture sky.bmp>\n</ml_event>\n<fileread end>\n<ml_event></ml_event>",
         {"title.mle:5:1: warning: the story never reads what follows a top-level <fileread>"}},
        {"<ml_send>\n<header header.bmp></ml_send><fileread end>",
         {"title.mle:1:1: error: <ml_send> names 'shuter01.bmp', which is missing"}},
        {"<fileread >",
         {"title.mle:1:1: warning: no chain of fileread from title.mle reaches 'end': the story "
          "never ends",
          "title.mle:1:10: error: a blank before '>' gives <fileread> an empty file name, which "
          "ends the story run"}},
    };
    for (const Case &c : cases) {
        TScenarioDir dir;
        WritePicture(dir, "sky.bmp");
        WritePicture(dir, "header.bmp");
        WritePicture(dir, "footer.bmp");
        WritePicture(dir, "Upper.bmp");
        dir.WriteBytes("broken.bmp", "BM not a picture");
        dir.Write("title.mle", c.title);
        auto findings = Lint(dir);
        // The fixture's own mistake; an unused extra picture is no part of it.
        std::erase_if(findings, [](const std::string &line) {
            return line.find("no script of the story names this file") != std::string::npos;
        });
        EXPECT_EQ(findings, c.findings) << c.title;
    }
}

TEST(Lint, TellsBytesThatAreNotEucJpAndGuessesTheEncoding) {
    struct Case {
        const char *bytes;
        const char *finding;
    };
    const Case cases[] = {
        {"<ml_event>\n\xE3\x81\x82</ml_event><fileread end>",
         "title.mle:2:1: error: byte 0xE3 is not EUC-JP (only ASCII and JIS X 0208 characters "
         "show as written); the file looks like UTF-8: save it as EUC-JP"},
        {"<ml_event>\nab\x82\xA0</ml_event><fileread end>",
         "title.mle:2:3: error: byte 0x82 is not EUC-JP (only ASCII and JIS X 0208 characters "
         "show as written); the file looks like Shift_JIS: save it as EUC-JP"},
    };
    for (const Case &c : cases) {
        TScenarioDir dir;
        dir.WriteBytes("title.mle", c.bytes);
        EXPECT_EQ(Lint(dir), std::vector<std::string>{c.finding}) << c.bytes;
    }
}

TEST(Lint, FollowsEveryFileAndTellsFilesNeverReached) {
    TScenarioDir dir;
    dir.Write("title.mle", "<ml_event><include inc.mle><fileread next.mle></ml_event>");
    dir.Write("inc.mle", "<ml_event>\n<parmset x y 0></ml_event>");
    dir.Write("next.mle", "<fileread end>");
    dir.Write("lost.mle", "<fileread end>");
    TQMBLint lint(dir.Path);
    lint.Check();
    EXPECT_EQ(lint.ScriptFiles, (std::vector<std::string>{"title.mle", "inc.mle", "next.mle"}));
    std::vector<std::string> lines;
    for (const auto &finding : lint.Findings)
        lines.push_back(TQMBLint::Text(finding));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "inc.mle:2:1: error: <parmset>: 'y' is not a number, which ends the "
                         "story run",
                         "lost.mle:1:1: warning: no script of the story names this file"}));
    EXPECT_EQ(lint.ExitStatus(), 2);
}

TEST(Lint, CountsMoreThanTheStoryHoldsOfNames) {
    TScenarioDir dir;
    std::string section;
    for (int name = 0; name < 514; ++name)
        section += "<flagset f" + std::to_string(name) + ">\n";
    dir.Write("title.mle", "<ml_event>\n" + section + "</ml_event><fileread end>");
    EXPECT_EQ(Lint(dir), std::vector<std::string>{
                             "title.mle:515:1: error: 'f513' is the 514th flag or parameter name; "
                             "the story holds 513, and the run ends here"});
}

// The checker reads pictures as the game does: each picture the game can't load is told, with
// what keeps it from loading when that is the file itself.
TEST(Lint, TellsEveryHostilePictureAsOneThatFailsToLoad) {
    for (const THostilePicture &picture : HostilePictures()) {
        SCOPED_TRACE(picture.What);
        TScenarioDir dir;
        const std::string name = "p." + picture.Extension;
        picture.MakeAt(dir.Path / name);
        dir.Write("title.mle", "<ml_event>\n<picture " + name + ">\n</ml_event><fileread end>");
        std::string why = "fails to load as a picture";
        if (picture.Kind == THostilePicture::Directory) why = "is a folder";
        if (picture.Kind == THostilePicture::Fifo ||
            picture.Kind == THostilePicture::EndlessDevice ||
            picture.Kind == THostilePicture::DanglingLink)
            why = "is no regular file";
        EXPECT_EQ(Lint(dir), std::vector<std::string>{"title.mle:2:1: warning: <picture> names '" +
                                                      name + "', which " + why});
    }
}

// The checker reads music as the game does: a sound tune passes, and each music file the game
// refuses to play is a warning with the reason our MIDI reader gives, or what keeps the name from
// being read at all.
TEST(Lint, TellsEveryHostileMusicFileAsOneTheGameCantPlay) {
    TScenarioDir sound;
    std::ofstream(sound.Path / "tune.mid", std::ios::binary) << MidiTune();
    sound.Write("title.mle", "<ml_event>\n<bgm tune.mid>\n</ml_event><fileread end>");
    EXPECT_EQ(Lint(sound), std::vector<std::string>{});

    for (const THostileMidi &music : HostileMidiFiles()) {
        SCOPED_TRACE(music.What);
        TScenarioDir dir;
        music.MakeAt(dir.Path / "m.mid");
        dir.Write("title.mle", "<ml_event>\n<bgm m.mid>\n</ml_event><fileread end>");
        std::string why;
        switch (music.Kind) {
        case THostileMidi::Directory:
            why = "is a folder";
            break;
        case THostileMidi::Fifo:
        case THostileMidi::EndlessDevice:
        case THostileMidi::DanglingLink:
            why = "is no regular file";
            break;
        case THostileMidi::Missing:
            why = "is missing";
            break;
        case THostileMidi::HugeFile:
            why = "is no MIDI file the game can play: larger than 4194304 bytes";
            break;
        case THostileMidi::Bytes:
            why = "is no MIDI file the game can play: ";
            if (music.Content.empty()) { // refused by its size before its bytes are read
                why += "empty";
                break;
            }
            try {
                TMidiFile::Read(music.Content);
            } catch (const TMidiError &error) {
                why += error.what();
            }
            break;
        }
        EXPECT_EQ(Lint(dir), std::vector<std::string>{
                                 "title.mle:2:1: warning: <bgm> names 'm.mid', which " + why});
    }
}

// A pipe or a device named as a script is told, not read: reading it would never end.
TEST(Lint, TellsAScriptThatIsNoRegularFile) {
    TScenarioDir pipe;
    ASSERT_EQ(::mkfifo((pipe.Path / "title.mle").c_str(), 0600), 0);
    EXPECT_EQ(Lint(pipe), std::vector<std::string>{
                              "title.mle:1:1: error: the first script file is no regular file"});
    TScenarioDir device;
    std::filesystem::create_symlink("/dev/zero", device.Path / "zero.mle");
    device.Write("title.mle", "<ml_event>\n<include zero.mle>\n</ml_event><fileread end>");
    EXPECT_EQ(Lint(device), std::vector<std::string>{"title.mle:2:1: error: <include> names "
                                                     "'zero.mle', which is no regular file"});
}

TEST(Lint, FindsTheBundledSampleClean) {
    TQMBLint lint(LUNALETTA_SCENARIO_DIR);
    lint.Check();
    EXPECT_TRUE(lint.Findings.empty()) << TQMBLint::Text(lint.Findings.front());
    EXPECT_EQ(lint.ExitStatus(), 0);
    EXPECT_EQ(lint.Sections.size(), 7u);
}

} // namespace
