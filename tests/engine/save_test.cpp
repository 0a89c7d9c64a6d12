// The save format: a save goes out and comes back byte for byte, and a damaged or hostile save is
// refused with a reason before anything is built from it.

#include "QMBSave.h"
#include "scenario_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

// A save with a bit of everything, script strings with bytes of every kind included.
TSaveGame Sample() {
    TSaveGame save;
    save.NextFile = "letter1.mle";
    save.ParamNames = {"met", "count", "\xA4\xA2"};
    save.ParamValues = {1, -7, 2147483647};
    save.YouName = "\xA4\xA2\xA4\xCA\xA4\xBF";
    save.MeName = std::string("\xA4\xEF\0\xFF\xF0", 5);
    save.RandomState = 0xDEADBEEF;
    save.Received = {{"\xBC\xEA\xBB\xE6", "header.bmp", "footer.bmp",
                      std::string("line\xFF\xF0\xFF\xF4"
                                  "bold\xFF\xF5\0"
                                  "end",
                                  19)}};
    save.Sent = {{"re", "h2.bmp", "f2.bmp", "reply"}, {"re2", "", "", ""}};
    save.Album = {{"\xB7\xEE", "moon.bmp"}};
    save.EventFont = "jis-fixed";
    save.SentFont = "Noto Sans CJK JP";
    save.MessageWindowOn = false;
    save.MainX = -20;
    save.MainY = 130;
    save.MessageX = 1900;
    save.MessageY = 0;
    return save;
}

std::string U32(std::uint32_t value) {
    std::string out;
    for (int at = 0; at < 4; ++at)
        out.push_back(char(value >> (8 * at) & 0xFF));
    return out;
}

std::string Field(const std::string &text) {
    return U32(std::uint32_t(text.size())) + text;
}

// The head of a save up to the parameter store's count.
std::string Head(const std::string &nextFile = "title.mle") {
    return std::string(TSaveGame::Magic, 8) + U32(TSaveGame::Version) + Field(nextFile);
}

std::string Refusal(const std::string &bytes) {
    try {
        TSaveGame::Decode(bytes);
    } catch (const TSaveError &error) {
        return error.Reason;
    }
    return "accepted";
}

TEST(SaveFormat, ComesBackByteForByte) {
    const TSaveGame save = Sample();
    const std::string bytes = save.Encode();
    EXPECT_EQ(bytes.substr(0, 8), "LNLTSAVE");
    const TSaveGame back = TSaveGame::Decode(bytes);
    EXPECT_EQ(back, save);
    EXPECT_EQ(back.Received[0].Body.size(), 19u);
    EXPECT_EQ(back.Encode(), bytes);
    // An empty story, as at the first file, too.
    EXPECT_EQ(TSaveGame::Decode(TSaveGame().Encode()), TSaveGame());
}

// Every shorter file is refused, whatever field it is cut in; so is anything after the last.
TEST(SaveFormat, RefusesASaveCutAnywhereOrGoingOn) {
    const std::string bytes = Sample().Encode();
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        const std::string why = Refusal(bytes.substr(0, length));
        EXPECT_NE(why, "accepted") << "cut at " << length;
        EXPECT_FALSE(why.empty()) << "cut at " << length;
    }
    EXPECT_EQ(Refusal(bytes + "x"), "the save goes on for 1 bytes past its last field");
}

TEST(SaveFormat, RefusesHostileSavesWithTheirReason) {
    const std::string empty = TSaveGame().Encode();
    const std::string afterHead = empty.substr(Head("").size()); // from the parameter count on
    struct Case {
        const char *what;
        std::string bytes;
        const char *reason; // the start of the refusal
    };
    std::string wrongSwitch = empty;
    wrongSwitch[wrongSwitch.size() - 17] = '\2';
    const Case cases[] = {
        {"wrong mark", "LNLTSAVX" + empty.substr(8), "it is not a save of this game"},
        {"other version", std::string(TSaveGame::Magic, 8) + U32(2) + empty.substr(12),
         "it is a save of version 2; this game reads version 1"},
        {"a file name of 1 MiB", std::string(TSaveGame::Magic, 8) + U32(1) + U32(1 << 20),
         "the script file name holds 1048576 bytes, at most 4096"},
        {"4 G parameters", Head() + U32(0xFFFFFFFF),
         "the parameter store holds 4294967295 entries, at most 513"},
        {"514 parameters", Head() + U32(514), "the parameter store holds 514 entries, at most 513"},
        {"513 parameters claimed, none there", Head() + U32(513) + U32(0),
         "the save ends inside the parameter store"},
        {"a parameter name of 1 MiB", Head() + U32(1) + U32(1 << 20) + std::string(64, 'a'),
         "a parameter name holds 1048576 bytes, at most 4096"},
        {"an empty parameter name", Head() + U32(1) + Field("") + U32(0) + afterHead.substr(4),
         "a parameter name is empty"},
        {"4 G letters", Head() + U32(0) + Field("") + Field("") + U32(0) + U32(0xFFFFFFFF),
         "a letter list holds 4294967295 entries, at most 10000"},
        {"a body of 4 GiB",
         Head() + U32(0) + Field("") + Field("") + U32(0) + U32(1) + Field("t") + Field("h") +
             Field("f") + U32(0xFFFFFFF0),
         "a letter body holds 4294967280 bytes, at most 16777216"},
        {"a switch neither on nor off", wrongSwitch, "the message-window switch is neither"},
    };
    for (const Case &test : cases) {
        const std::string why = Refusal(test.bytes);
        EXPECT_EQ(why.rfind(test.reason, 0), 0u) << test.what << ": " << why;
    }
    // A save the game would make beyond the limits is not written at all.
    TSaveGame huge;
    huge.ParamNames.assign(514, "a");
    huge.ParamValues.assign(514, 0);
    EXPECT_THROW(huge.Encode(), TSaveError);
    TSaveGame longName;
    longName.YouName.assign(1 << 20, 'x');
    EXPECT_THROW(longName.Encode(), TSaveError);
}

TEST(SaveFormat, NamesOnlyFilesInsideTheScenarioFolder) {
    TScenarioDir dir;
    dir.WriteBytes("letter1.mle", "<fileread end>");
    std::filesystem::create_directory(dir.Path / "sub");
    dir.WriteBytes("sub/next.mle", "<fileread end>");
    std::filesystem::create_directory(dir.Path / "folder.mle");
    const TScenarioFolder folder(dir.Path);
    struct Case {
        const char *what;
        std::function<void(TSaveGame &)> change;
        const char *reason; // empty: accepted
    };
    const Case cases[] = {
        {"as made", [](TSaveGame &) {}, ""},
        {"a file in a subfolder", [](TSaveGame &save) { save.NextFile = "sub/next.mle"; }, ""},
        {"absolute", [](TSaveGame &save) { save.NextFile = "/etc/hostname"; },
         "the script file to go on with: '/etc/hostname' is an absolute name"},
        {"up and out", [](TSaveGame &save) { save.NextFile = "../outside.mle"; },
         "the script file to go on with: '../outside.mle' has a '..' part"},
        {"down, up and out", [](TSaveGame &save) { save.NextFile = "sub/../../x.mle"; },
         "the script file to go on with: 'sub/../../x.mle' has a '..' part"},
        {"gone", [](TSaveGame &save) { save.NextFile = "letter9.mle"; },
         "the script file 'letter9.mle' to go on with can't be read"},
        {"a folder", [](TSaveGame &save) { save.NextFile = "folder.mle"; },
         "the script file 'folder.mle' to go on with can't be read"},
        {"none", [](TSaveGame &save) { save.NextFile.clear(); }, "the save names no script file"},
        {"a header outside", [](TSaveGame &save) { save.Received[0].Header = "/etc/passwd"; },
         "a letter's header picture: '/etc/passwd' is an absolute name"},
        {"an album picture outside", [](TSaveGame &save) { save.Album[0].File = "../a.bmp"; },
         "an album picture: '../a.bmp' has a '..' part"},
    };
    for (const Case &test : cases) {
        TSaveGame save = Sample();
        test.change(save);
        std::string why;
        try {
            save.CheckFolder(folder);
        } catch (const TSaveError &error) {
            why = error.Reason;
        }
        if (std::string(test.reason).empty())
            EXPECT_EQ(why, "") << test.what;
        else
            EXPECT_EQ(why.rfind(test.reason, 0), 0u) << test.what << ": " << why;
    }
}

} // namespace
