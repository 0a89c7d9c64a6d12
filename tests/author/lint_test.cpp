// The checker: each broken fixture holds one mistake, and the checker reports exactly that one,
// at its line and column; the bundled sample is clean.

#include "QMBLint.h"
#include "hostile_pictures.h"
#include "midi_files.h"
#include "midifile.h"
#include "scenario_dir.h"
#include "unreadable_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QImage>

#include <filesystem>
#include <fstream>

namespace {

// Runs the checker over the whole folder and gives its findings as the lines an author would read,
// in the order the checker keeps them in Findings. The tests compare these vectors whole, so both
// the order and the count of findings matter, and an empty vector means the story drew no finding
// at all.
std::vector<std::string> Lint(const TScenarioDir &dir) {
    TQMBLint lint(dir.Path);
    // Check has to run before Findings is read; a checker that is only constructed holds no
    // findings yet.
    lint.Check();
    std::vector<std::string> lines;
    // Each finding becomes one "file:line:column: kind: message" line through TQMBLint::Text, the
    // same form every expected string below is written in.
    for (const auto &finding : lint.Findings)
        lines.push_back(TQMBLint::Text(finding));
    return lines;
}

// Writes a 4 by 4 black BMP under the folder. The name may hold a subfolder, as "sub/p.bmp" does,
// and that subfolder has to be made first (see the test across files).
void WritePicture(const TScenarioDir &dir, const std::string &name) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(0);
    image.save(QString::fromStdString((dir.Path / name).string()), "BMP");
}

// Each case is a whole title.mle holding one mistake in an otherwise sound story, and its findings
// must be exactly the listed lines. The first finding is the mistake itself; any later ones are
// what follows from it.
TEST(Lint, ReportsEachMistakeAtItsLineAndColumn) {
    struct Case {
        const char *title;                 // UTF-8, one mistake in an otherwise clean story
        std::vector<std::string> findings; // the mistake, then what follows from it
    };
    // Columns count characters, not bytes. In "<flagif met>あ<memo see /flagif>" the tag "<flagif
    // met>" takes columns 1 to 12 and あ takes 13, so "<memo" is at 14. The 18 characters of that
    // memo tag end at 31, which puts "</flagif>" at 32. In the same way "<parmset love 10 5 >" has
    // its blank before '>' at column 19.
    const Case cases[] = {
        {"<ml_event>\n  <frobnicate>\n</ml_event><fileread end>",
         {"title.mle:2:3: warning: unknown tag <frobnicate>; it does nothing"}},
        {"<ml_event>\n<readdone>\n</ml_event><fileread end>",
         {"title.mle:2:1: warning: <readdone> does nothing in an ml_event section; only "
          "ml_receive knows it"}},
        {"<ml_event>\n<flagif met>あ\n<flagset met></ml_event><fileread end>",
         {"title.mle:2:1: error: <flagif> has no </flagif>: the area takes the rest of the text"}},
        {"<ml_event>\n<flagif met>あ<memo see /flagif></flagif><flagset met></ml_event><fileread "
         "end>",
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
          "'Upper.bmp', with other letters; names in scripts are read in small letters, rename "
          "the file"}},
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
        {"<ml_receive><title>a</title><readdone></ml_receive>\n<ml_receive><title>a</"
         "title><readdone></ml_receive>"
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
    // Each case gets a fresh folder holding every picture some fixture names. Because of that,
    // most fixtures would also draw "no script names this file" warnings for the pictures they
    // leave out; those are filtered below.
    for (const Case &c : cases) {
        TScenarioDir dir;
        WritePicture(dir, "sky.bmp");
        WritePicture(dir, "header.bmp");
        WritePicture(dir, "footer.bmp");
        WritePicture(dir, "mesback.bmp");
        // Upper.bmp exists only in that spelling, so "<picture Upper.BMP>", which the script reads
        // as "upper.bmp", finds the file only with other letters.
        WritePicture(dir, "Upper.bmp");
        // This file begins like a BMP but is none. WriteBytes puts these bytes in as they are, and
        // the <album broken.bmp u> case draws a load failure from it.
        dir.WriteBytes("broken.bmp", "BM not a picture");
        // Write takes the fixture's UTF-8 text. The encoding tests below use WriteBytes for bytes
        // that must reach the file unchanged.
        dir.Write("title.mle", c.title);
        // The vector must stay non-const, because erase_if trims it.
        auto findings = Lint(dir);
        // The fixture's own mistake; an unused extra picture is no part of it.
        std::erase_if(findings, [](const std::string &line) {
            // Two kinds of finding are dropped. One is the unnamed-file warning, which the shared
            // pictures would cause in nearly every case. The other is the warning of text shown
            // while the message display is off, since most fixtures never switch it on with
            // <meswinon>. A test that wants either kind has to keep it.
            return line.find("no script of the story names this file") != std::string::npos ||
                   line.find("while the message display is off") != std::string::npos;
        });
        // On failure the fixture's title is printed beside the difference, which names the case
        // that failed.
        EXPECT_EQ(findings, c.findings) << c.title;
    }
}

// What a story does with its names and its text: each fixture holds one such mistake, told at the
// line to mend.
TEST(Lint, WarnsOfDataFlowMistakesAtTheLineToMend) {
    // Same shape as the cases above: one fixture text and the exact findings it should draw.
    struct Case {
        const char *title;
        std::vector<std::string> findings;
    };
    // The findings show which compared values count as given. For 'a', set only by a select with
    // items 1 and 2, comparing with 2 passes while comparing with 3 is warned. For 'k' after its
    // three parmset tags, 5 and 2 pass while 3 and 6 are warned. For 'luck', 3 passes and 4 is
    // warned. A misspelled name that nothing sets is offered the closest name that is set.
    const Case cases[] = {
        {"<ml_event><flagset met>\n<flagif mett>あ</flagif>\n</ml_event><fileread end>",
         {"title.mle:2:1: warning: <flagif> reads 'mett', which no tag of the story sets: it is "
          "always 0; did you mean 'met'?"}},
        {"<ml_event><parmset love 1 0>\n<parmge lvoe 2>あ</parmge>\n</ml_event><fileread end>",
         {"title.mle:2:1: warning: <parmge> reads 'lvoe', which no tag of the story sets: it is "
          "always 0; did you mean 'love'?"}},
        {"<ml_event>\n<select a><item 1>はい</item><item 2>いいえ</item></select>\n"
         "<parmeq a 2>に</parmeq>\n<parmeq a 3>さん</parmeq>\n</ml_event><fileread end>",
         {"title.mle:4:1: warning: <parmeq> compares 'a' with 3, a value no tag of the story gives "
          "it: the area never runs"}},
        {"<ml_event><parmset k 5 0><parmset k 1 0><parmset k 1 2>\n<parmeq k 5>あ</parmeq>\n"
         "<parmeq k 3>い</parmeq>\n<parmge k 6>う</parmge>\n<parmeq k 2>え</parmeq>\n"
         "</ml_event><fileread end>",
         {"title.mle:3:1: warning: <parmeq> compares 'k' with 3, a value no tag of the story gives "
          "it: the area never runs",
          "title.mle:4:1: warning: <parmge> compares 'k' with 6, a value no tag of the story gives "
          "it: the area never runs"}},
        {"<ml_event><parmset luck 1 3>\n<parmge luck 3>あ</parmge>\n<parmge luck 4>い</parmge>"
         "\n</ml_event><fileread end>",
         {"title.mle:3:1: warning: <parmge> compares 'luck' with 4, a value no tag of the story "
          "gives it: the area never runs"}},
        {"<ml_event>\n</ml_event>\n<ml_receive><title>便り</title>\nあ<footer footer.bmp>\n"
         "</ml_receive><fileread end>",
         {"title.mle:3:1: warning: the letter has no <readdone>: the story goes on at once, "
          "before the player has read it"}},
        {"<ml_receive><title>便り</title>\nはじめに\n<header sky.bmp>本文<footer footer.bmp>"
         "<readdone></ml_receive><fileread end>",
         {"title.mle:3:1: warning: <header> drops the text gathered since line 2: it never "
          "reaches the paper; put <footer> before it or move the text"}},
        {"<ml_event><meswinon>\nあ<pause>\n<b></b><clickwait>\n</ml_event><fileread end>",
         {"title.mle:2:2: warning: nothing to show follows <pause> before the text is shown: the "
          "player clicks through an empty page"}},
        {"<ml_event><meswinon>\nあ<pause><br>\n</ml_event><fileread end>",
         {"title.mle:2:2: warning: nothing to show follows <pause> before the section ends: the "
          "player clicks through an empty page"}},
    };
    // Same preparation as in the test above, but without Upper.bmp and broken.bmp, which none of
    // these fixtures names.
    for (const Case &c : cases) {
        TScenarioDir dir;
        WritePicture(dir, "sky.bmp");
        WritePicture(dir, "header.bmp");
        WritePicture(dir, "footer.bmp");
        WritePicture(dir, "mesback.bmp");
        dir.Write("title.mle", c.title);
        auto findings = Lint(dir);
        // The same two kinds of finding are filtered as above, for the same reasons.
        std::erase_if(findings, [](const std::string &line) {
            return line.find("no script of the story names this file") != std::string::npos ||
                   line.find("while the message display is off") != std::string::npos;
        });
        EXPECT_EQ(findings, c.findings) << c.title;
    }
}

// After a byte that is not EUC-JP the rest of the file reads as garbage: nothing more is told of
// it than the byte.
TEST(Lint, TellsNothingMoreOfAFileAfterItsEncodingError) {
    TScenarioDir dir;
    WritePicture(dir, "mesback.bmp");
    // WriteBytes, so that the two bytes reach the file raw rather than as text.
    dir.WriteBytes("title.mle", "<ml_event><meswinon>\n\x82\xA0<frobnicate>\n<flagif x>"
                                "</ml_event><fileread end>");
    const auto findings = Lint(dir);
    // ASSERT rather than EXPECT: indexing findings[0] below needs at least one element.
    ASSERT_EQ(findings.size(), 1u);
    // rfind with position 0 checks only the start of the line, because the message goes on after
    // "is not EUC-JP" with further explanation.
    EXPECT_EQ(findings[0].rfind("title.mle:2:1: error: byte 0x82 is not EUC-JP", 0), 0u);
}

// Each case is a raw byte sequence, and its one finding is matched in full, including any guess at
// the file's real encoding.
TEST(Lint, TellsBytesThatAreNotEucJpAndGuessesTheEncoding) {
    struct Case {
        const char *bytes;
        const char *finding;
    };
    const Case cases[] = {
        // Cut short: neither UTF-8 nor EUC-JP.
        {"<ml_event><meswinon>\n\xFF</ml_event><fileread end>",
         "title.mle:2:1: error: byte 0xFF is not EUC-JP (only ASCII and JIS X 0208 characters "
         "show as written)"},
        {"<ml_event><meswinon>\nab\x82\xA0</ml_event><fileread end>",
         "title.mle:2:3: error: byte 0x82 is not EUC-JP (only ASCII and JIS X 0208 characters "
         "show as written); the file looks like Shift_JIS: save it as EUC-JP"},
    };
    for (const Case &c : cases) {
        TScenarioDir dir;
        WritePicture(dir, "mesback.bmp");
        dir.WriteBytes("title.mle", c.bytes);
        // Printing c.bytes on failure shows which byte sequence went wrong.
        EXPECT_EQ(Lint(dir), std::vector<std::string>{c.finding}) << c.bytes;
    }
}

// The story reaches inc.mle through <include> and next.mle through <fileread>. lost.mle is named
// by no script.
TEST(Lint, FollowsEveryFileAndTellsFilesNeverReached) {
    TScenarioDir dir;
    dir.Write("title.mle", "<ml_event><include inc.mle><fileread next.mle></ml_event>");
    dir.Write("inc.mle", "<ml_event>\n<parmset x y 0></ml_event>");
    dir.Write("next.mle", "<fileread end>");
    dir.Write("lost.mle", "<fileread end>");
    TQMBLint lint(dir.Path);
    lint.Check();
    // ScriptFiles lists the files in the order the checker reached them: the include inside
    // title.mle comes before the fileread that ends it. lost.mle is absent because nothing leads
    // to it.
    EXPECT_EQ(lint.ScriptFiles, (std::vector<std::string>{"title.mle", "inc.mle", "next.mle"}));
    std::vector<std::string> lines;
    for (const auto &finding : lint.Findings)
        lines.push_back(TQMBLint::Text(finding));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "inc.mle:2:1: error: <parmset>: 'y' is not a number, which ends the "
                         "story run",
                         "lost.mle:1:1: warning: no script of the story names this file"}));
    // Exit status 2 because one of the findings is an error; the bundled sample below, with no
    // findings, exits 0.
    EXPECT_EQ(lint.ExitStatus(), 2);
}

TEST(Lint, CountsMoreThanTheStoryHoldsOfNames) {
    TScenarioDir dir;
    std::string section;
    for (int name = 0; name < 514; ++name)
        section += "<flagset f" + std::to_string(name) + ">\n";
    dir.Write("title.mle", "<ml_event>\n" + section + "</ml_event><fileread end>");
    // This must be the only finding: the 513 names before it pass.
    EXPECT_EQ(Lint(dir), std::vector<std::string>{
                             "title.mle:515:1: error: 'f513' is the 514th flag or parameter name; "
                             "the story holds 513, and the run ends here"});
}

// The checker reads pictures as the game does: each picture the game can't load is told, with
// what keeps it from loading when that is the file itself.
TEST(Lint, TellsEveryHostilePictureAsOneThatFailsToLoad) {
    // HostilePictures yields files of many broken kinds, and each is named once from a story of
    // its own. The expected reason follows from the kind alone; every kind not singled out here
    // falls back to the load failure.
    for (const THostilePicture &picture : HostilePictures()) {
        SCOPED_TRACE(picture.What);
        TScenarioDir dir;
        // The file keeps the extension the hostile picture gives it, so the script names it as
        // that kind of picture.
        const std::string name = "p." + picture.Extension;
        picture.MakeAt(dir.Path / name);
        dir.Write("title.mle", "<ml_event>\n<picture " + name + ">\n</ml_event><fileread end>");
        // The default reason, used for every kind the lines below don't change.
        std::string why = "fails to load as a picture";
        if (picture.Kind == THostilePicture::Directory) why = "is a folder";
        // A pipe and a dangling link are both told as "no regular file", before any attempt to
        // read them as a picture.
        if (picture.Kind == THostilePicture::Fifo || picture.Kind == THostilePicture::DanglingLink)
            why = "is no regular file";
        // A link out of the folder is refused as a name before anything is read.
        if (picture.Kind == THostilePicture::EndlessDevice)
            EXPECT_EQ(Lint(dir), std::vector<std::string>{
                                     "title.mle:2:1: error: <picture>: '" + name +
                                     "' leads through a link to /dev/zero, outside the scenario "
                                     "folder; a scenario reads files only inside its folder"});
        else
            EXPECT_EQ(Lint(dir),
                      std::vector<std::string>{"title.mle:2:1: warning: <picture> names '" + name +
                                               "', which " + why});
    }
}

// The checker reads music as the game does: a sound tune passes, and each music file the game
// refuses to play is a warning with the reason our MIDI reader gives, or what keeps the name from
// being read at all.
TEST(Lint, TellsEveryHostileMusicFileAsOneTheGameCantPlay) {
    // A sound tune first: a story that plays it must draw no finding at all. So each finding in
    // the loop below comes from the hostile file, not from the story around it.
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
        // EndlessDevice is handled before the switch. Its link to /dev/zero leads out of the
        // folder, which the checker treats as an error that ends the run, while every other kind
        // here is a warning.
        if (music.Kind == THostileMidi::EndlessDevice) {
            // A link to /dev/zero leaves the folder, which ends the story: an error, not a warning.
            EXPECT_EQ(Lint(dir), std::vector<std::string>{
                                     "title.mle:2:1: error: <bgm>: 'm.mid' leads through a link "
                                     "to /dev/zero, outside the scenario folder; a scenario reads "
                                     "files only inside its folder"});
            // Skips the shared warning check at the end of the loop, since the expected finding
            // was already compared above.
            continue;
        }
        // The reason text depends only on the kind; each case fills in what follows "which" in the
        // warning.
        switch (music.Kind) {
        case THostileMidi::Directory:
            why = "is a folder";
            break;
        case THostileMidi::Fifo:
        // Listed only so the switch covers every kind. The continue above has already handled this
        // kind, so execution never reaches this case.
        case THostileMidi::EndlessDevice: // told above
        case THostileMidi::DanglingLink:
            why = "is no regular file";
            break;
        case THostileMidi::Missing:
            why = "is missing";
            break;
        // 4194304 bytes is 4 MiB, the largest music file the warning allows.
        case THostileMidi::HugeFile:
            why = "is no MIDI file the game can play: larger than 4194304 bytes";
            break;
        // For a file made of given bytes, the reason after the colon is whatever TMidiFile::Read
        // reports for those bytes. That way the test follows the MIDI reader's own words instead
        // of spelling them out again.
        case THostileMidi::Bytes:
            why = "is no MIDI file the game can play: ";
            // Empty content is refused for its size, so the reader is never run on it; the reason
            // is the single word "empty".
            if (music.Content.empty()) { // refused by its size before its bytes are read
                why += "empty";
                break;
            }
            try {
                TMidiFile::Read(music.Content);
            } catch (const TMidiError &error) {
                // TMidiError's what() is the text that goes after "can play: " in the expected
                // warning.
                why += error.what();
            }
            break;
        }
        // Every kind that reaches this point draws exactly one warning at title.mle:2:1, the <bgm>
        // tag.
        EXPECT_EQ(Lint(dir), std::vector<std::string>{
                                 "title.mle:2:1: warning: <bgm> names 'm.mid', which " + why});
    }
}

// A pipe named as a script is told, not read: reading it would never end.
TEST(Lint, TellsAScriptThatIsNoRegularFile) {
    // A named pipe stands in place of title.mle; mkfifo returns 0 on success, which the assertion
    // checks before the checker runs.
    TScenarioDir pipe;
    ASSERT_EQ(::mkfifo((pipe.Path / "title.mle").c_str(), 0600), 0);
    // The first script is told at 1:1 of its own name, because no tag names it.
    EXPECT_EQ(Lint(pipe), std::vector<std::string>{
                              "title.mle:1:1: error: the first script file is no regular file"});
    TScenarioDir included;
    ASSERT_EQ(::mkfifo((included.Path / "pipe.mle").c_str(), 0600), 0);
    included.Write("title.mle", "<ml_event>\n<include pipe.mle>\n</ml_event><fileread end>");
    EXPECT_EQ(Lint(included), std::vector<std::string>{"title.mle:2:1: error: <include> names "
                                                       "'pipe.mle', which is no regular file"});
}

// What ends the story run or shows other than it seems, across files: each fixture holds one
// mistake and the checker tells exactly that.
TEST(Lint, TellsWhatEndsTheRunAcrossFiles) {
    // The common end of every "outside the folder" message below. Each case appends it to its own
    // first part.
    const std::string inside = "; a scenario reads files only inside its folder";
    struct Case {
        std::vector<std::pair<std::string, std::string>> files; // name, UTF-8 text
        std::vector<std::string> findings;
    };
    // An unconditional self-include is an error, while one inside a <parmlt> area is only a
    // warning. Names under a subfolder are accepted: that case expects no finding. A case mismatch
    // is an error for <include>, while the first test shows it is a warning for <picture>.
    // Unclosed <b> and <col> are warned in an ml_event but not in an ml_receive. Column 11 for
    // <col> comes from the 10 characters of "<flagif a>".
    const Case cases[] = {
        {{{"title.mle", "<ml_event>\n あ<include title.mle>\n</ml_event><fileread end>"}},
         {"title.mle:2:3: error: <include> reads 'title.mle', the file it stands in, inside itself "
          "again and again, until areas and included files are nested more than 200 deep, which "
          "ends the story run"}},
        // Bounded by a counter, perhaps: the game stops only if it goes on long enough; the
        // self-include is the cause either way.
        {{{"title.mle", "<ml_event>あ<parmadd n 1 0>\n<parmlt n 3>\n<include title.mle>"
                        "</parmlt></ml_event><fileread end>"}},
         {"title.mle:3:1: warning: <include> reads 'title.mle', the file it stands in, inside "
          "itself: when the conditions around it hold each time, areas and included files are "
          "nested more than 200 deep, which ends the story run"}},
        {{{"title.mle", "<ml_event>\n<include sub/inner.mle>\n<picture sub/p.bmp></ml_event>"
                        "<fileread end>"},
          {"sub/inner.mle", "<ml_event>中</ml_event>"}},
         {}},
        {{{"title.mle", "<ml_event>\n<include ../outside.mle>\n</ml_event><fileread end>"}},
         {"title.mle:2:1: error: <include>: '../outside.mle' has a '..' part" + inside}},
        {{{"title.mle", "<ml_event>\n<include /etc/hostname>\n</ml_event><fileread end>"}},
         {"title.mle:2:1: error: <include>: '/etc/hostname' is an absolute name" + inside}},
        {{{"title.mle", "<ml_event>\n<picture ../p.bmp>\n</ml_event><fileread end>"}},
         {"title.mle:2:1: error: <picture>: '../p.bmp' has a '..' part" + inside}},
        {{{"title.mle", "<ml_event>あ\n</ml_event>\n<fileread /etc/hostname>"}},
         {"title.mle:1:1: warning: no chain of fileread from title.mle reaches 'end': the story "
          "never ends",
          "title.mle:3:1: error: <fileread>: '/etc/hostname' is an absolute name" + inside}},
        {{{"title.mle", "<ml_event>\n<include part2.mle>\n</ml_event><fileread end>"},
          {"Part2.mle", "<ml_event>二</ml_event>"}},
         {"title.mle:2:1: error: <include> names 'part2.mle', which is there only as "
          "'Part2.mle', with other letters; names in scripts are read in small letters, rename "
          "the file"}},
        {{{"title.mle", "<ml_event>\n<b>太字\n</ml_event><fileread end>"}},
         {"title.mle:2:1: warning: <b> is not switched off with </b> before the section ends: "
          "what follows stays bold"}},
        {{{"title.mle",
           "<ml_event>\n<flagif a><col>色</flagif>\n<flagset a></ml_event><fileread end>"}},
         {"title.mle:2:11: warning: <col> is not switched off with </col> before the section "
          "ends: what follows stays in colour"}},
        {{{"title.mle",
           "<ml_receive>\n<b>太字</b><col>色</col>\n<readdone></ml_receive><fileread end>"}},
         {}},
        {{{"title.mle", "<ml_event>\n<flagset a><fileread title.mle>\n</ml_event>"}},
         {"title.mle:1:1: warning: no chain of fileread from title.mle reaches 'end': the story "
          "never ends",
          "title.mle:1:1: error: the story comes back to this file without showing anything or "
          "waiting for the player (title.mle -> title.mle), which ends the story run; a file "
          "that names no next file with <fileread NAME> leads back to title.mle, and <fileread "
          "end> ends the story"}},
        {{{"title.mle", "<ml_event>\n<bgm a.mid>\n</ml_event><fileread a.mle>"},
          {"a.mle", "<ml_event></ml_event><fileread b.mle>"},
          {"b.mle", "<fileread a.mle>"}},
         {"a.mle:1:1: error: the story comes back to this file without showing anything or "
          "waiting for the player (a.mle -> b.mle -> a.mle), which ends the story run; a file "
          "that names no next file with <fileread NAME> leads back to title.mle, and <fileread "
          "end> ends the story",
          "title.mle:1:1: warning: no chain of fileread from title.mle reaches 'end': the story "
          "never ends",
          "title.mle:2:1: warning: <bgm> names 'a.mid', which is missing"}},
    };
    for (const Case &c : cases) {
        TScenarioDir dir;
        // The subfolder must exist before WritePicture can put sub/p.bmp in it; the sub/inner.mle
        // fixture lands there too.
        std::filesystem::create_directory(dir.Path / "sub");
        // sub/p.bmp exists so that the subfolder case's <picture sub/p.bmp> loads and that case
        // stays free of findings.
        WritePicture(dir, "sub/p.bmp");
        WritePicture(dir, "mesback.bmp");
        WritePicture(dir, "header.bmp");
        WritePicture(dir, "footer.bmp");
        // The files are written in the order listed, after the shared pictures.
        for (const auto &[name, text] : c.files)
            dir.Write(name, text);
        auto findings = Lint(dir);
        // Same two filters as the first test.
        std::erase_if(findings, [](const std::string &line) {
            return line.find("no script of the story names this file") != std::string::npos ||
                   line.find("while the message display is off") != std::string::npos;
        });
        // On failure, the first file's text is printed to name the case.
        EXPECT_EQ(findings, c.findings) << c.files.front().second;
    }
}

// Links are followed: one pointing out of the folder is refused for a script and a picture.
TEST(Lint, RefusesALinkOutOfTheFolder) {
    // A second folder outside the scenario holds the real targets of the links.
    TScenarioDir elsewhere;
    elsewhere.Write("target.mle", "<ml_event>外</ml_event>");
    WritePicture(elsewhere, "target.bmp");
    TScenarioDir dir;
    // The links sit inside the folder under ordinary names, so only where they lead takes the
    // files outside.
    std::filesystem::create_symlink(elsewhere.Path / "target.mle", dir.Path / "out.mle");
    std::filesystem::create_symlink(elsewhere.Path / "target.bmp", dir.Path / "out.bmp");
    dir.Write("title.mle", "<ml_event>\n<include out.mle>\n<album out.bmp t>\n</ml_event>"
                           "<fileread end>");
    // The refusal names the link's target in full, the outside folder's path plus the target
    // file's name.
    const std::string to = "' leads through a link to " + elsewhere.Path.string();
    // Each link is refused as an error at the line of the tag that names it.
    EXPECT_EQ(Lint(dir), (std::vector<std::string>{
                             "title.mle:2:1: error: <include>: 'out.mle" + to +
                                 "/target.mle, outside the scenario folder; a scenario reads "
                                 "files only inside its folder",
                             "title.mle:3:1: error: <album>: 'out.bmp" + to +
                                 "/target.bmp, outside the scenario folder; a scenario reads "
                                 "files only inside its folder"}));
}

// Read as the game reads: a script it can't open or won't read for its size is an error where
// it is named.
TEST(Lint, TellsAScriptThatCanNotBeReadOrIsTooLarge) {
    // One script locked against reading and one script one byte over the limit, both named from
    // title.mle.
    TScenarioDir dir;
    dir.Write("locked.mle", "<ml_event>中</ml_event>");
    // 16 * 1024 * 1024 + 1 is 16777217 bytes, one more than the 16777216 the message allows.
    dir.WriteBytes("big.mle", std::string(16 * 1024 * 1024 + 1, ' '));
    dir.Write("title.mle", "<ml_event>\n<include big.mle>\n<include locked.mle>\n</ml_event>"
                           "<fileread end>");
    const std::string big = "title.mle:2:1: error: <include> names 'big.mle', which can't be "
                            "read: it holds 16777217 bytes; a script file may hold at most 16 MiB "
                            "(16777216 bytes)";
    // TUnreadableFile takes read permission away from locked.mle. Readable() says whether this
    // process can read the file all the same.
    TUnreadableFile locked(dir.Path / "locked.mle");
    // A process that still reads the file sees only the size error: locked.mle then reads as a
    // sound script. The rest of the test is skipped.
    if (locked.Readable()) {
        EXPECT_EQ(Lint(dir), std::vector<std::string>{big});
        GTEST_SKIP() << "this process reads files whatever their permissions";
    }
    EXPECT_EQ(Lint(dir), (std::vector<std::string>{big, "title.mle:3:1: error: <include> names "
                                                        "'locked.mle', which can't be read: "
                                                        "Permission denied"}));
}

// A phrase longer than a tile's two lines in the palette's font is cut off on the palette.
TEST(Lint, WarnsOfAPhraseTooLongForItsTile) {
    // A phrase of Japanese characters, long enough that the palette's font needs more than two
    // lines of a tile for it.
    TScenarioDir dir;
    const std::string longPhrase =
        "きょうはとてもいいてんきだったので、かわのほとりをずっとあるいて"
        "いきました。またあした。";
    dir.Write("title.mle", "<ml_event>\n<select a><item 1>はい</item>\n<item 2>" + longPhrase +
                               "</item></select>\n</ml_event><fileread end>");
    const auto findings = Lint(dir);
    // The short item "はい" must draw nothing, so exactly one finding is allowed.
    ASSERT_EQ(findings.size(), 1u);
    // Only the start and the end of the message are checked; the line count between them is left
    // open.
    EXPECT_EQ(findings[0].rfind("title.mle:3:1: warning: the phrase takes ", 0), 0u) << findings[0];
    EXPECT_NE(findings[0].find(" lines in the palette's font; a tile shows 2, the rest is cut off"),
              std::string::npos)
        << findings[0];
}

// The message display as the story leaves it from scene to scene and file to file: text shown
// while it is off, a letter that begins while it is on, and text drawn without the message
// window's picture. Each fixture holds one such mistake; mesback.bmp is there unless it is it.
TEST(Lint, WarnsOfTextTheDisplayHidesAndOfALetterUnderTheWindow) {
    // Expected findings are written as "file:line:col: " followed by one of these two texts, so a
    // case shows only where the warning goes.
    const std::string hidden = "warning: this text is shown while the message display is off: "
                               "the player clicks through pages that can't be seen; switch the "
                               "display on with <meswinon> before it is shown";
    const std::string letter = "warning: the letter begins with the message display on: the "
                               "message window stays in front of the mail pages; end the scene "
                               "before it with <meswinoff>";
    struct Case {
        std::vector<std::pair<std::string, std::string>> files; // name, UTF-8 text
        std::vector<std::string> findings;
    };
    // In the second case the text is gathered while the display is on but shown at the end of the
    // scene, after <meswinoff>, so it is warned at the line where it begins. A file name starting
    // with '-' removes that file from the prepared folder instead of writing one, which is how the
    // missing mesback.bmp case is made.
    const Case cases[] = {
        {{{"title.mle", "<ml_event>\n<picture sky.bmp>春の夕暮れ。<clickwait>\n</ml_event>"
                        "<fileread end>"}},
         {"title.mle:2:18: " + hidden}},
        // Gathered before the switch, shown after it, at the end of the scene.
        {{{"title.mle", "<ml_event><meswinon>\nさようなら<meswinoff>\n</ml_event><fileread end>"}},
         {"title.mle:2:1: " + hidden}},
        // Carried into the next file, and out of an included one.
        {{{"title.mle", "<ml_event><meswinon>一<clickwait><meswinoff></ml_event>"
                        "<fileread two.mle>"},
          {"two.mle", "<ml_event>\n二</ml_event><fileread end>"}},
         {"two.mle:2:1: " + hidden}},
        {{{"title.mle", "<ml_event><include on.mle>\n一<clickwait></ml_event><fileread end>"},
          {"on.mle", "<ml_event><meswinon></ml_event>"}},
         {}},
        // Switched on only on some paths: no warning of a hidden page.
        {{{"title.mle", "<ml_event><flagif a><meswinon></flagif>\n一<clickwait><flagset a>"
                        "</ml_event><fileread end>"}},
         {}},
        {{{"title.mle", "<ml_event><meswinon>一<clickwait></ml_event>\n<ml_receive><title>便り"
                        "</title>あ<readdone></ml_receive><fileread end>"}},
         {"title.mle:2:1: " + letter}},
        {{{"title.mle", "<ml_event><meswinon>一<clickwait></ml_event><fileread two.mle>"},
          {"two.mle", "\n<ml_send>あ</ml_send><fileread end>"}},
         {"two.mle:2:1: " + letter}},
        {{{"title.mle", "<ml_event><meswinon>一<clickwait><meswinoff></ml_event>\n<ml_receive>"
                        "<title>便り</title>あ<readdone></ml_receive><fileread end>"}},
         {}},
        {{{"title.mle", "<ml_event><meswinon>\n一<clickwait><meswinoff></ml_event><fileread end>"},
          {"-mesback.bmp", ""}},
         {"title.mle:2:1: warning: event text is drawn in the message window on 'mesback.bmp', "
          "which is missing: the game draws it on a plain dark background instead"}},
        {{{"title.mle", "<ml_event><meswinon>\n一<clickwait><meswinoff></ml_event><fileread end>"},
          {"mesback.bmp", "BM not a picture"}},
         {"title.mle:2:1: warning: event text is drawn in the message window on 'mesback.bmp', "
          "which fails to load as a picture: the game draws it on a plain dark background "
          "instead"}},
    };
    // Each case starts from a folder holding every picture the fixtures name, mesback.bmp
    // included.
    for (const Case &c : cases) {
        TScenarioDir dir;
        WritePicture(dir, "sky.bmp");
        WritePicture(dir, "header.bmp");
        WritePicture(dir, "footer.bmp");
        // shuter01.bmp is here because <ml_send> reads it; without it, the ml_send case would also
        // draw a missing-file error.
        WritePicture(dir, "shuter01.bmp");
        WritePicture(dir, "mesback.bmp");
        // The file list is read three ways: a leading '-' removes that file, a .bmp name gets its
        // text as raw bytes, and any other name is written as a script.
        for (const auto &[name, text] : c.files) {
            // name[0] assumes a non-empty name, which every fixture here has.
            if (name[0] == '-')
                std::filesystem::remove(dir.Path / name.substr(1));
            else if (name.ends_with(".bmp"))
                dir.WriteBytes(name, text);
            else
                dir.Write(name, text);
        }
        auto findings = Lint(dir);
        // Only the unnamed-file warning is dropped. The display warnings this test is about have
        // to stay in.
        std::erase_if(findings, [](const std::string &line) {
            return line.find("no script of the story names this file") != std::string::npos;
        });
        // On failure, the first file's text is printed to name the case.
        EXPECT_EQ(findings, c.findings) << c.files.front().second;
    }
}

// A mistake that others follow from is told first and at its cause: an area left open before
// what it swallows, a self-include at its <include>; a misspelled script name is offered the
// script meant; a file named only where the story never reads is not told as unnamed.
TEST(Lint, TellsTheCauseFirstAndAtItsPlace) {
    // Each case is a set of files and the exact findings, in the order the checker reports them.
    struct Case {
        std::vector<std::pair<std::string, std::string>> files; // name, UTF-8 text
        std::vector<std::string> findings;
    };
    const Case cases[] = {
        {{{"title.mle", "<ml_event><meswinon>\n<frobnicate>\n<select a><item 1>はい</item>"
                        "\n</ml_event><fileread end>"}},
         {"title.mle:3:1: error: <select> has no </select>: the area takes the rest of the text",
          "title.mle:2:1: warning: unknown tag <frobnicate>; it does nothing"}},
        {{{"title.mle", "<ml_event><meswinon>\n<flagif a>あ<clickwait><include title.mle>"
                        "</flagif><flagset a></ml_event><fileread end>"}},
         {"title.mle:2:23: warning: <include> reads 'title.mle', the file it stands in, inside "
          "itself: when the conditions around it hold each time, areas and included files are "
          "nested more than 200 deep, which ends the story run"}},
        {{{"title.mle", "<ml_event><meswinon>あ<clickwait>\n<flagif a></flagif><include "
                        "title.mle><flagset a></ml_event><fileread end>"}},
         {"title.mle:2:20: error: <include> reads 'title.mle', the file it stands in, inside "
          "itself again and again, until areas and included files are nested more than 200 "
          "deep, which ends the story run"}},
        {{{"title.mle", "<ml_event><meswinon>あ<clickwait>\n<fileread letter2.mle></ml_event>"},
          {"letter2.mle", "<ml_event>\n<include parts.mle></ml_event><fileread end>"},
          {"part.mle", "<ml_event>い</ml_event>"}},
         {"letter2.mle:2:1: error: <include> names 'parts.mle', which is missing; did you mean "
          "'part.mle'?",
          "part.mle:1:1: warning: no script of the story names this file"}},
        {{{"title.mle", "<ml_event><meswinon>あ<clickwait>\n<fileread leter2.mle></ml_event>"},
          {"letter2.mle", "<fileread end>"}},
         {"letter2.mle:1:1: warning: no script of the story names this file",
          "title.mle:1:1: warning: no chain of fileread from title.mle reaches 'end': the story "
          "never ends",
          "title.mle:2:1: error: <fileread> names 'leter2.mle', which is missing; did you mean "
          "'letter2.mle'?"}},
        // Named only after a top-level fileread, or by a file the story never reaches: told
        // there, not as a file no script names.
        {{{"title.mle", "<ml_event><meswinon>あ<clickwait></ml_event>\n<fileread end>\n"
                        "<fileread later.mle>"},
          {"later.mle", "<fileread side.mle>"},
          {"side.mle", "<fileread end>"}},
         {"title.mle:3:1: warning: the story never reads what follows a top-level <fileread>"}},
    };
    // No filter here: every finding of each case must be listed. Each fixture switches the display
    // on, and mesback.bmp is the only picture written.
    for (const Case &c : cases) {
        TScenarioDir dir;
        WritePicture(dir, "mesback.bmp");
        for (const auto &[name, text] : c.files)
            dir.Write(name, text);
        // On failure, the first file's text is printed to name the case.
        EXPECT_EQ(Lint(dir), c.findings) << c.files.front().second;
    }
}

TEST(Lint, FindsTheBundledSampleClean) {
    // The bundled scenario folder, checked where it lies.
    TQMBLint lint(LUNALETTA_SCENARIO_DIR);
    lint.Check();
    // The streamed text is built only when the check fails, that is when Findings holds at least
    // one entry, so front() prints the first of them.
    EXPECT_TRUE(lint.Findings.empty()) << TQMBLint::Text(lint.Findings.front());
    // 0 is the status of a check with no findings at all.
    EXPECT_EQ(lint.ExitStatus(), 0);
    // The sample is expected to hold 7 entries in Sections; a change to the sample's sections
    // shows up here.
    EXPECT_EQ(lint.Sections.size(), 7u);
}

} // namespace
