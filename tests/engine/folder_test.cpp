// The scenario folder as the game reads it: names that leave the folder are refused with the
// file and line that named them, a script file over the size limit is not read, a name that
// differs only in capitals is told as such, and a UTF-8 file is told once and still runs.

#include "QMBFolder.h"
#include "play.h"
#include "scenario_dir.h"
#include "unreadable_file.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

void WritePicture(const TScenarioDir &dir, const std::string &name) {
    dir.WriteBytes(name, "a picture"); // the scripted player loads every picture it is given
}

// Every tag that names a file to read: refused when the name leaves the folder, read when it
// stays inside, also in a subfolder. So is a letter's paper that no tag names, when the fixed
// picture is a link out of the folder.
TEST(Folder, RefusesNamesThatLeaveTheFolderForScriptsPicturesAndMusic) {
    const std::string outside = " a scenario reads files only inside its folder";
    struct Case {
        const char *title; // the script, with NAME for the name
        const char *name;
        const char *error;          // empty: the name is read
        const char *link = nullptr; // a fixed picture that is a link out of the folder
    };
    const Case cases[] = {
        {"<ml_event>\n\n<include NAME></ml_event><fileread end>", "/etc/hostname",
         "title.mle:3: can't open the script file '/etc/hostname': '/etc/hostname' is an "
         "absolute name;"},
        {"<ml_event>\n\n<include NAME></ml_event><fileread end>", "../outside.mle",
         "title.mle:3: can't open the script file '../outside.mle': '../outside.mle' has a '..' "
         "part;"},
        {"<ml_event>\n\n<include NAME></ml_event><fileread end>", "out.mle",
         "title.mle:3: can't open the script file 'out.mle': 'out.mle' leads through a link to "},
        {"<ml_event>\n\n<include NAME></ml_event><fileread end>", "sub/inner.mle", ""},
        {"<ml_event>\n<flagunless x>\n<fileread NAME></flagunless></ml_event>", "sub/../../o.mle",
         "title.mle:3: can't open the script file 'sub/../../o.mle': 'sub/../../o.mle' has a "
         "'..' part;"},
        {"<fileread NAME>", "/etc/hostname",
         "title.mle:1: can't open the script file '/etc/hostname': '/etc/hostname' is an "
         "absolute name;"},
        {"<ml_event>\n<picture NAME></ml_event><fileread end>", "out.bmp",
         "title.mle:2: picture: 'out.bmp' leads through a link to "},
        {"<ml_event>\n<picture NAME></ml_event><fileread end>", "sub/inner.bmp", ""},
        {"<ml_event>\n<picture NAME></ml_event><fileread end>", "outdir/target.bmp",
         "title.mle:2: picture: 'outdir/target.bmp' leads through a link to "},
        {"<ml_event>\n<album NAME t></ml_event><fileread end>", "../outside.bmp",
         "title.mle:2: album: '../outside.bmp' has a '..' part;"},
        {"<ml_receive>\n<header NAME></ml_receive><fileread end>", "/tmp/h.bmp",
         "title.mle:2: header: '/tmp/h.bmp' is an absolute name;"},
        {"<ml_receive>\n<header sub/inner.bmp>\n<footer NAME></ml_receive><fileread end>",
         "out.bmp", "title.mle:3: footer: 'out.bmp' leads through a link to "},
        {"<ml_send>\n<footer NAME></ml_send><fileread end>", "../outside.bmp",
         "title.mle:2: footer: '../outside.bmp' has a '..' part;"},
        {"<ml_send>\n<footer NAME></ml_send><fileread end>", "sub/inner.bmp", ""},
        {"<ml_event>\n<bgm NAME></ml_event><fileread end>", "/usr/share/t.mid",
         "title.mle:2: bgm: '/usr/share/t.mid' is an absolute name;"},
        {"<ml_event>\n<bgm NAME></ml_event><fileread end>", "../t.mid",
         "title.mle:2: bgm: '../t.mid' has a '..' part;"},
        {"<ml_event>\n<bgm NAME></ml_event><fileread end>", "out.mle",
         "title.mle:2: bgm: 'out.mle' leads through a link to "},
        {"<ml_event>\n<bgm NAME></ml_event><fileread end>", "sub/inner.mid", ""},
        {"<ml_receive>\nあ</ml_receive><fileread end>", "",
         "title.mle:1: header: 'header.bmp' leads through a link to ", "header.bmp"},
        {"<ml_receive>\n<header sub/inner.bmp>あ</ml_receive><fileread end>", "",
         "title.mle:1: footer: 'footer.bmp' leads through a link to ", "footer.bmp"},
        {"<ml_send>\nあ</ml_send><fileread end>", "",
         "title.mle:1: footer: 'footer.bmp' leads through a link to ", "footer.bmp"},
        {"<ml_send>\nあ</ml_send><fileread end>", "",
         "title.mle:1: ml_send: 'shuter01.bmp' leads through a link to ", "shuter01.bmp"},
        {"<ml_receive>\n<footer sub/inner.bmp>あ</ml_receive><fileread end>", "", "", "footer.bmp"},
    };
    TScenarioDir elsewhere; // holds what the links point at, outside the scenario's folder
    elsewhere.Write("target.mle", "<ml_event>外</ml_event>");
    WritePicture(elsewhere, "target.bmp");
    for (const Case &c : cases) {
        TScenarioDir dir;
        std::filesystem::create_directory(dir.Path / "sub");
        dir.Write("sub/inner.mle", "<ml_event>中</ml_event>");
        WritePicture(dir, "sub/inner.bmp");
        for (const char *picture : {"header.bmp", "footer.bmp", "shuter01.bmp"})
            if (!c.link || std::string(c.link) != picture) WritePicture(dir, picture);
        if (c.link)
            std::filesystem::create_symlink(elsewhere.Path / "target.bmp", dir.Path / c.link);
        std::filesystem::create_symlink(elsewhere.Path / "target.mle", dir.Path / "out.mle");
        std::filesystem::create_symlink(elsewhere.Path / "target.bmp", dir.Path / "out.bmp");
        std::filesystem::create_directory_symlink(elsewhere.Path, dir.Path / "outdir");
        std::string title = c.title;
        if (title.find("NAME") != std::string::npos) title.replace(title.find("NAME"), 4, c.name);
        dir.Write("title.mle", title);
        TScriptedPlayer player;
        player.PlayStory();
        const std::string last = player.Transcript().back();
        if (*c.error) {
            EXPECT_EQ(last.rfind(std::string("error ") + c.error, 0), 0u) << title << "\n" << last;
            EXPECT_NE(last.find(outside), std::string::npos) << last;
        } else {
            EXPECT_EQ(last, "end") << title;
        }
    }
}

TEST(Folder, ReadsNoScriptFileOverTheLimit) {
    TScenarioDir dir;
    // Sparse: the size is there without the bytes on disk.
    dir.WriteBytes("huge.mle", "");
    std::filesystem::resize_file(dir.Path / "huge.mle", std::uintmax_t(1536) << 20);
    std::string limit(TScenarioFolder::MaxScriptBytes + 1, ' ');
    dir.WriteBytes("over.mle", limit);
    limit.pop_back();
    dir.WriteBytes("limit.mle", limit);
    struct Case {
        const char *title;
        const char *error; // empty: the file runs
    };
    const Case cases[] = {
        {"<ml_event>\n<include huge.mle></ml_event><fileread end>",
         "error title.mle:2: can't open the script file 'huge.mle': it holds 1610612736 bytes; a "
         "script file may hold at most 16 MiB (16777216 bytes)"},
        {"<ml_event>\n<include over.mle></ml_event><fileread end>",
         "error title.mle:2: can't open the script file 'over.mle': it holds 16777217 bytes; a "
         "script file may hold at most 16 MiB (16777216 bytes)"},
        {"<ml_event>\n<include limit.mle></ml_event><fileread end>", ""},
    };
    for (const Case &c : cases) {
        dir.Write("title.mle", c.title);
        rusage before{};
        ::getrusage(RUSAGE_SELF, &before);
        TScriptedPlayer player;
        player.PlayStory();
        EXPECT_EQ(player.Transcript().back(), *c.error ? c.error : "end") << c.title;
        rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        // The refused file is never read: the peak grows by far less than the file's size.
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << c.title; // KiB
    }
    dir.WriteBytes("title.mle", limit + "x");
    TScriptedPlayer player;
    player.PlayStory();
    EXPECT_EQ(player.Transcript().back(),
              "error title.mle: can't open the script file: it holds 16777217 bytes; a script "
              "file may hold at most 16 MiB (16777216 bytes)");
}

TEST(Folder, TellsAFileThatIsThereWithOtherLetters) {
    TScenarioDir dir;
    dir.Write("Part2.mle", "<fileread end>");
    std::filesystem::create_directory(dir.Path / "sub");
    dir.Write("sub/Inner.mle", "<ml_event>中</ml_event>");
    const std::pair<const char *, const char *> cases[] = {
        {"<ml_event>\n</ml_event>\n<fileread Part2.mle>",
         "error title.mle:3: can't open the script file 'part2.mle': there is no 'part2.mle', "
         "but there is 'Part2.mle', with other letters; names in scripts are read in small "
         "letters, so rename the file to 'part2.mle'"},
        {"<ml_event>\n<include sub/inner.mle></ml_event><fileread end>",
         "error title.mle:2: can't open the script file 'sub/inner.mle': there is no "
         "'sub/inner.mle', but there is 'sub/Inner.mle', with other letters; names in scripts "
         "are read in small letters, so rename the file to 'sub/inner.mle'"},
    };
    for (const auto &[title, error] : cases) {
        dir.Write("title.mle", title);
        TScriptedPlayer player;
        player.PlayStory();
        EXPECT_EQ(player.Transcript().back(), error);
    }
}

// Root reads any file: the test holds the capabilities that allow it out of its effective set.
TEST(Folder, NamesAScriptThatCanNotBeRead) {
    TScenarioDir dir;
    dir.Write("locked.mle", "<ml_event>中</ml_event>");
    dir.Write("title.mle", "<ml_event>\n\n<include locked.mle></ml_event><fileread end>");
    TUnreadableFile locked(dir.Path / "locked.mle");
    if (locked.Readable()) GTEST_SKIP() << "this process reads files whatever their permissions";
    TScriptedPlayer player;
    player.PlayStory();
    EXPECT_EQ(player.Transcript().back(),
              "error title.mle:3: can't open the script file 'locked.mle': Permission denied");
}

// What the engine takes for UTF-8 and reads through the table; EUC-JP text never is.
TEST(Folder, TellsUtf8FromEucJp) {
    const std::pair<const char *, bool> texts[] = {
        {"plain ASCII", false},       {"\xE3\x81\x82 UTF-8", true},  {"\xA4\xA2 EUC-JP", false},
        {"\xC2\xA9 two bytes", true}, {"\xE3\x81 cut short", false},
    };
    for (const auto &[text, utf8] : texts)
        EXPECT_EQ(TScenarioFolder::LooksUtf8(text), utf8) << text;
}

} // namespace
