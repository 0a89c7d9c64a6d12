// The save format: a save goes out and comes back byte for byte, a damaged or hostile save is
// refused with a reason before anything is built from it, and a save of version 1 still reads.

#include "QMBSave.h"
#include "scenario_dir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <functional>

namespace {

// A save with a bit of everything, script strings with bytes of every kind included.
TSaveGame Sample() {
    // Every field holds something other than its default, so a round trip that dropped, swapped or
    // zeroed any one of them would fail the equality checks below.
    TSaveGame save;
    save.NextFile = "letter1.mle";
    save.ParamNames = {"met", "count", "\xA4\xA2"};
    // The last value is the i32 maximum, so a value stored in fewer bytes or read back as another
    // type would not compare equal.
    save.ParamValues = {1, -7, 2147483647};
    save.YouName = "\xA4\xA2\xA4\xCA\xA4\xBF";
    // The explicit length of 5 keeps the zero byte and the two bytes after it; built from the
    // pointer alone, the name would end at the zero.
    save.MeName = std::string("\xA4\xEF\0\xFF\xF0", 5);
    save.RandomState = 0xDEADBEEF;
    // The literal is split after \xF4 because 'b' is a hex digit and would otherwise join the
    // escape. The length 19 counts the 18 written bytes plus the literal's own terminating zero,
    // so the body holds two zero bytes.
    save.Received = {{"\xBC\xEA\xBB\xE6", "header.bmp", "footer.bmp",
                      std::string("line\xFF\xF0\xFF\xF4"
                                  "bold\xFF\xF5\0"
                                  "end",
                                  19)}};
    // The second sent letter has every field but its title empty, so empty strings inside a list
    // entry are covered too.
    save.Sent = {{"re", "h2.bmp", "f2.bmp", "reply"}, {"re2", "", "", ""}};
    save.Album = {{"\xB7\xEE", "moon.bmp"}};
    save.Scene = {.Picture = "moon.bmp",
                  .MessageBackground = "room.bmp",
                  .MessageShow = true,
                  .Tune = "letter.mid",
                  .MailVisible = true,
                  .MailPage = 3,
                  .Page = "\xA4\xA2\xFF\xF4" "bold\xFF\xF5",
                  .Bold = true,
                  .Coloured = false};
    save.Settings = {.EventFont = "jis-fixed",
                     .ReceivedFont = "",
                     .SentFont = "Noto Sans CJK JP",
                     .MessageWindowOn = false};
    // The message window stands at y 0 while placed. This means the placed switch, not the
    // coordinates, must carry whether a window was placed.
    save.MainPlace = {true, -20, 130};
    save.MessagePlace = {true, 1900, 0};
    return save;
}

// Writes the value least significant byte first: 0x01020304 becomes the bytes 04 03 02 01.
std::string U32(std::uint32_t value) {
    std::string out;
    for (int at = 0; at < 4; ++at)
        out.push_back(char(value >> (8 * at) & 0xFF));
    return out;
}

// The cast keeps the two's complement bits, so -2 is written as FE FF FF FF.
std::string I32(std::int32_t value) {
    return U32(static_cast<std::uint32_t>(value));
}

std::string Byte(int value) {
    return std::string(1, char(value));
}

// A length-prefixed string: Field("p") is the bytes 01 00 00 00 followed by 'p', five bytes in
// all.
std::string Field(const std::string &text) {
    return U32(std::uint32_t(text.size())) + text;
}

// Only the first 8 bytes of Magic are taken, with no terminator; ComesBackByteForByte expects them
// to read LNLTSAVE.
std::string Mark() {
    return std::string(TSaveGame::Magic, 8);
}

// A save of version 2 around the body: mark, version, the body's CRC-32 (zlib's, as PNG and gzip
// use), the body; so that a crafted body reaches the fields past the checksum.
std::string Sealed(const std::string &body) {
    // The checksum covers the body alone. The mark fills bytes 0 to 7, the version bytes 8 to 11,
    // the checksum bytes 12 to 15, and the body starts at byte 16.
    const auto checksum =
        crc32(0, reinterpret_cast<const Bytef *>(body.data()), static_cast<uInt>(body.size()));
    return Mark() + U32(2) + U32(std::uint32_t(checksum)) + body;
}

// The fields both versions have, up to the fonts, with no story yet.
std::string Story(const std::string &nextFile = "title.mle") {
    // In the order the encoder uses: next file, parameter count 0, the two names, random state 0,
    // then received, sent and album counts of 0, then the three fonts.
    return Field(nextFile) + U32(0) + Field("") + Field("") + U32(0) + U32(0) + U32(0) + U32(0) +
           Field("") + Field("") + Field("");
}

// Nine bytes: the placed switch, then x and y as signed 32-bit values.
std::string Place(int placed, std::int32_t x, std::int32_t y) {
    return Byte(placed) + I32(x) + I32(y);
}

// What version 2 writes after the fonts, field by field, so that a case can put a wrong one in.
// As given: the message window on, neither window placed, the scene as at the start.
struct TTail {
    // The defaults take 43 bytes in all: switch 1, two places 9 each, picture 4, background 4,
    // show 1, tune 4, mail switch 1, mail page 4, bold 1, colour 1, page 4.
    std::string Switch = Byte(1);
    std::string MainPlace = Place(0, 0, 0), MessagePlace = Place(0, 0, 0);
    std::string Picture = Field(""), Background = Field(""), Show = Byte(0), Tune = Field("");
    // Mail page 1 is what a fresh game starts on; WritesTheFieldsInTheirOrder checks this against
    // a default save.
    std::string MailVisible = Byte(0), MailPage = U32(1), Bold = Byte(0), Coloured = Byte(0);
    std::string Page = Field("");

    std::string Bytes() const {
        return Switch + MainPlace + MessagePlace + Picture + Background + Show + Tune +
               MailVisible + MailPage + Bold + Coloured + Page;
    }
};

// A save as version 1 wrote it: the fields up to the fonts, the switch, then the two windows'
// top left corners as four i32, a window never placed at 0, 0; no checksum, no scene.
std::string VersionOne(const std::string &story, int windowOn, std::int32_t mainX,
                       std::int32_t mainY, std::int32_t messageX, std::int32_t messageY) {
    // Version 1 has no checksum, so the story follows the version directly at byte 12.
    return Mark() + U32(1) + story + Byte(windowOn) + I32(mainX) + I32(mainY) + I32(messageX) +
           I32(messageY);
}

// Returns the refusal's reason, or "accepted" when Decode does not throw; an exception of any
// other type is not caught here and fails the test.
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
    // The mark is checked apart from the round trip, since a wrong mark that both encoder and
    // decoder share would still round-trip.
    EXPECT_EQ(bytes.substr(0, 8), "LNLTSAVE");
    const TSaveGame back = TSaveGame::Decode(bytes);
    EXPECT_EQ(back, save);
    EXPECT_EQ(back.Received[0].Body.size(), 19u);
    EXPECT_EQ(back.Scene, save.Scene);
    EXPECT_EQ(back.Settings, save.Settings);
    EXPECT_EQ(back.MessagePlace, (TWindowPlace{true, 1900, 0}));
    // Encoding the decoded save gives the same bytes again, so equal saves always encode alike.
    EXPECT_EQ(back.Encode(), bytes);
    // An empty story, as at the first file, too.
    EXPECT_EQ(TSaveGame::Decode(TSaveGame().Encode()), TSaveGame());
}

// The order and shape of every field, as docs/saving.md gives them. Each switch differs from its
// neighbours, so that two fields swapped do not pass.
TEST(SaveFormat, WritesTheFieldsInTheirOrder) {
    TSaveGame save;
    save.NextFile = "a.mle";
    save.ParamNames = {"p"};
    save.ParamValues = {-2};
    save.YouName = "y";
    save.MeName = "m";
    save.RandomState = 7;
    save.Received = {{"t", "h", "f", "b"}};
    save.Album = {{"at", "af"}};
    save.Settings = {"e", "r", "s", false};
    save.MainPlace = {true, -3, 4};
    save.MessagePlace = {false, 5, 6}; // not placed: its coordinates mean nothing, written as 0
    save.Scene = {"pic", "bg", true, "tune", false, 2, "page", false, true};
    const std::string body = Field("a.mle") + U32(1) + Field("p") + I32(-2) + Field("y") +
                             Field("m") + U32(7) + U32(1) + Field("t") + Field("h") + Field("f") +
                             Field("b") + U32(0) + U32(1) + Field("at") + Field("af") + Field("e") +
                             Field("r") + Field("s") + Byte(0) + Place(1, -3, 4) + Place(0, 0, 0) +
                             Field("pic") + Field("bg") + Byte(1) + Field("tune") + Byte(0) +
                             U32(2) + Byte(0) + Byte(1) + Field("page");
    // Matching Sealed also shows that the checksum is zlib's CRC-32 of the body, started from 0.
    EXPECT_EQ(save.Encode(), Sealed(body));
    // The message window was written as not placed, so it reads back as a default TWindowPlace
    // whatever coordinates it held before.
    EXPECT_EQ(TSaveGame::Decode(Sealed(body)).MessagePlace, TWindowPlace());
    // The crafted fields of the other tests are the ones the game writes.
    TSaveGame start;
    start.NextFile = "title.mle";
    // This ties the hand-built Story and TTail defaults to what the encoder really writes for a
    // fresh save. The crafted cases below rely on that.
    EXPECT_EQ(start.Encode(), Sealed(Story() + TTail().Bytes()));
}

// Every shorter file is refused, whatever field it is cut in; so is anything after the last, and
// a save with any one byte changed after its version.
TEST(SaveFormat, RefusesASaveCutAnywhereChangedAnywhereOrGoingOn) {
    const std::string bytes = Sample().Encode();
    // Every length from 0 up to one short of the full size must give a non-empty reason, whichever
    // field the cut falls in.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        const std::string why = Refusal(bytes.substr(0, length));
        EXPECT_NE(why, "accepted") << "cut at " << length;
        EXPECT_FALSE(why.empty()) << "cut at " << length;
    }
    // The loop starts at 12, the first checksum byte. A change in bytes 8 to 11 alters the version
    // and is refused for that instead.
    for (std::size_t at = 12; at < bytes.size(); ++at)
        for (int bit : {0x01, 0x80}) {
            std::string changed = bytes;
            changed[at] = char(changed[at] ^ bit);
            const std::string why = Refusal(changed);
            EXPECT_EQ(why.rfind("the save is damaged: its checksum does not match", 0), 0u)
                << "byte " << at << " changed: " << why;
        }
    // An extra byte on an intact save changes the bytes the checksum covers, so it is refused as
    // damaged before any field is read.
    EXPECT_EQ(Refusal(bytes + "x"),
              "the save is damaged: its checksum does not match what it holds");
    // To reach the trailing-bytes reason, the body from byte 16 gets the extra byte and is sealed
    // again with a fresh checksum.
    EXPECT_EQ(Refusal(Sealed(bytes.substr(16) + "x")),
              "the save goes on for 1 bytes past its last field");
}

TEST(SaveFormat, RefusesHostileSavesWithTheirReason) {
    const std::string sample = Sample().Encode();
    // One byte of the sample changed, the checksum left as it was.
    const auto flipped = [&](std::size_t at) {
        std::string changed = sample;
        changed[at] = char(changed[at] ^ 0x04);
        return changed;
    };
    // The first "bold" lies in the received letter's body, which is written before the scene's
    // page.
    const std::size_t inBody = sample.find("bold");
    // The offset is one byte into the encoded -7, so the change falls inside that parameter value.
    const std::size_t inValue = sample.find(I32(-7)) + 1;
    const std::string damaged = "the save is damaged: its checksum does not match";
    // A fresh save's body. Field("title.mle") is 13 bytes and the parameter count 4 more, so
    // empty.substr(17) is everything after the parameter store.
    const std::string empty = Story() + TTail().Bytes();
    // Everything up to the received-letter count, so a case can supply its own count and entries.
    const std::string lettersHead = Field("title.mle") + U32(0) + Field("") + Field("") + U32(0);
    struct Case {
        const char *what;
        std::string bytes;
        std::string reason; // the start of the refusal
    };
    // Cutting 9 bytes off the end removes the page (4), colour (1) and bold (1) bytes, plus 3 of
    // the mail page's 4 bytes. The cut therefore lands inside the mail page.
    const Case cases[] = {
        {"wrong mark", "LNLTSAVX" + TSaveGame().Encode().substr(8),
         "it is not a save of this game"},
        {"other version", Mark() + U32(9) + TSaveGame().Encode().substr(12),
         "it is a save of version 9; this game reads versions 1 and 2"},
        {"version 0", Mark() + U32(0) + TSaveGame().Encode().substr(12),
         "it is a save of version 0"},
        {"cut inside the checksum", Mark() + U32(2) + "\1\2", "the save ends inside the checksum"},
        {"a byte changed in a letter body", flipped(inBody), damaged},
        {"a byte changed in a parameter value", flipped(inValue), damaged},
        {"a byte changed in the checksum", flipped(13), damaged},
        {"a byte changed in the next file's length", flipped(16), damaged},
        {"the last byte changed", flipped(sample.size() - 1), damaged},
        // From here on the checksum is right: the fields give their own reasons.
        {"a file name of 1 MiB", Sealed(U32(1 << 20)),
         "the script file name holds 1048576 bytes, at most 4096"},
        {"4 G parameters", Sealed(Field("title.mle") + U32(0xFFFFFFFF)),
         "the parameter store holds 4294967295 entries, at most 513"},
        {"514 parameters", Sealed(Field("title.mle") + U32(514)),
         "the parameter store holds 514 entries, at most 513"},
        {"513 parameters claimed, none there", Sealed(Field("title.mle") + U32(513) + U32(0)),
         "the save ends inside the parameter store"},
        {"a parameter name of 1 MiB",
         Sealed(Field("title.mle") + U32(1) + U32(1 << 20) + std::string(64, 'a')),
         "a parameter name holds 1048576 bytes, at most 4096"},
        {"an empty parameter name",
         Sealed(Field("title.mle") + U32(1) + Field("") + U32(0) + empty.substr(13 + 4)),
         "a parameter name is empty"},
        {"4 G letters", Sealed(lettersHead + U32(0xFFFFFFFF)),
         "a letter list holds 4294967295 entries, at most 10000"},
        {"10000 letters claimed, one there",
         Sealed(lettersHead + U32(10000) + Field("t") + Field("h") + Field("f") + Field("b")),
         "the save ends inside a letter list (10000 entries claimed"},
        {"a body of 4 GiB",
         Sealed(lettersHead + U32(1) + Field("t") + Field("h") + Field("f") + U32(0xFFFFFFF0)),
         "a letter body holds 4294967280 bytes, at most 16777216"},
        {"a body longer than the save",
         Sealed(lettersHead + U32(1) + Field("t") + Field("h") + Field("f") + U32(100) + "short"),
         "the save ends inside a letter body (5 bytes left, 100 needed)"},
        {"cut after the fonts", Sealed(Story()), "the save ends inside the message-window switch"},
        {"cut inside the scene", Sealed(empty.substr(0, empty.size() - 9)),
         "the save ends inside the mail page"},
        {"a switch neither on nor off", Sealed(Story() + TTail{.Switch = Byte(2)}.Bytes()),
         "the message-window switch is neither on nor off (2)"},
        {"a placed switch neither on nor off",
         Sealed(Story() + TTail{.MainPlace = Place(2, 0, 0)}.Bytes()),
         "the main window's placed switch is neither on nor off"},
        {"a window not placed with a place",
         Sealed(Story() + TTail{.MessagePlace = Place(0, 5, 0)}.Bytes()),
         "the message window's place is at 5, 0 for a window not placed"},
        {"a window beyond any screen",
         Sealed(Story() + TTail{.MainPlace = Place(1, 0, 100001)}.Bytes()),
         "the main window's place is at 100001, outside any screen"},
        {"a window beyond any screen the other way",
         Sealed(Story() + TTail{.MessagePlace = Place(1, -100001, 0)}.Bytes()),
         "the message window's place is at -100001, outside any screen"},
        {"a scene picture of 1 MiB",
         Sealed(Story() + TTail{.Picture = U32(1 << 20) + std::string(64, 'p')}.Bytes()),
         "the scene's picture holds 1048576 bytes, at most 4096"},
        {"a tune of 1 MiB", Sealed(Story() + TTail{.Tune = U32(1 << 20)}.Bytes()),
         "the tune holds 1048576 bytes, at most 4096"},
        {"a message display switch of 255", Sealed(Story() + TTail{.Show = Byte(255)}.Bytes()),
         "the message display switch is neither on nor off (255)"},
        {"a mail pages' switch of 2", Sealed(Story() + TTail{.MailVisible = Byte(2)}.Bytes()),
         "the mail pages' switch is neither on nor off"},
        {"mail page 4", Sealed(Story() + TTail{.MailPage = U32(4)}.Bytes()),
         "the mail page is 4; there are only pages 0 to 3"},
        {"mail page 4 G", Sealed(Story() + TTail{.MailPage = U32(0xFFFFFFFF)}.Bytes()),
         "the mail page is 4294967295"},
        {"a bold switch of 2", Sealed(Story() + TTail{.Bold = Byte(2)}.Bytes()),
         "the bold switch is neither on nor off"},
        {"a colour switch of 'x'", Sealed(Story() + TTail{.Coloured = "x"}.Bytes()),
         "the colour switch is neither on nor off"},
        {"a version 1 save cut before its positions",
         Mark() + U32(1) + Story() + Byte(1) + I32(0) + I32(0),
         "the save ends inside the message window's place"},
        {"a version 1 switch neither on nor off", VersionOne(Story(), 3, 0, 0, 0, 0),
         "the message-window switch is neither on nor off (3)"},
        {"a version 1 window beyond any screen", VersionOne(Story(), 1, 0, 0, 200000, 1),
         "the message window's place is at 200000, outside any screen"},
        {"a version 1 save going on", VersionOne(Story(), 1, 0, 0, 0, 0) + Byte(0),
         "the save goes on for 1 bytes past its last field"},
    };
    for (const Case &test : cases) {
        const std::string why = Refusal(test.bytes);
        // rfind with position 0 tests for a prefix, so each case gives only the start of its
        // reason, and details after it may vary.
        EXPECT_EQ(why.rfind(test.reason, 0), 0u) << test.what << ": " << why;
    }
}

// A save the game would make beyond what it reads is not written at all.
TEST(SaveFormat, WritesNothingItWouldRefuse) {
    struct Case {
        const char *what;
        std::function<void(TSaveGame &)> change;
        const char *reason;
    };
    const Case cases[] = {
        {"514 parameters",
         [](TSaveGame &save) {
             // Names and values grow together, so only the count of 514, one over the limit of
             // 513, can cause the refusal, not a mismatch between them.
             save.ParamNames.assign(514, "a");
             save.ParamValues.assign(514, 0);
         },
         "the parameter store holds 514 entries, more than the 513"},
        {"values not matching names", [](TSaveGame &save) { save.ParamValues.push_back(1); },
         "the parameter values do not match the names"},
        {"an empty parameter name", [](TSaveGame &save) { save.ParamNames[1].clear(); },
         "a parameter name is empty"},
        {"a player's name of 1 MiB", [](TSaveGame &save) { save.YouName.assign(1 << 20, 'x'); },
         "the player's name holds 1048576 bytes, more than the 4096"},
        {"10001 pictures", [](TSaveGame &save) { save.Album.resize(10001); },
         "the album holds 10001 entries, more than the 10000"},
        {"a tune of 1 MiB", [](TSaveGame &save) { save.Scene.Tune.assign(1 << 20, 't'); },
         "the tune holds 1048576 bytes"},
        {"mail page 4", [](TSaveGame &save) { save.Scene.MailPage = 4; }, "the mail page is 4"},
        {"a window beyond any screen", [](TSaveGame &save) { save.MainPlace.X = -100001; },
         "the main window's place is at -100001, outside any screen"},
        {"more than 64 MiB in all",
         [](TSaveGame &save) {
             // Each of the five bodies is at the largest size one body may have, so no single
             // field is refused. Only the limit on the save as a whole can stop it.
             save.Received.assign(5, {"t", "", "", std::string(TSaveGame::MaxBodyBytes, 'b')});
         },
         "the save would hold"},
    };
    for (const Case &test : cases) {
        TSaveGame save = Sample();
        test.change(save);
        // The value stays "written" only when Encode returns normally, and then it matches none of
        // the expected reasons.
        std::string why = "written";
        try {
            save.Encode();
        } catch (const TSaveError &error) {
            why = error.Reason;
        }
        EXPECT_EQ(why.rfind(test.reason, 0), 0u) << test.what << ": " << why;
    }
    // A window not placed is written all the same, wherever its coordinates stand.
    TSaveGame unplaced = Sample();
    // The coordinates lie far outside the allowed range, yet the encoder writes a window that is
    // not placed as 0, 0, so nothing is refused.
    unplaced.MessagePlace = {false, 5000000, -1};
    EXPECT_EQ(TSaveGame::Decode(unplaced.Encode()).MessagePlace, TWindowPlace());
}

// A save of version 1, as the game wrote it before the scene and the checksum: read as it was,
// with the scene a fresh game starts with and a window at exactly 0, 0 taken as never placed.
TEST(SaveFormat, ReadsASaveOfVersionOne) {
    // The same story as Sample up to the fonts, but the player's name stops before the zero byte
    // and the body uses 13 bytes.
    const std::string story =
        Field("letter1.mle") + U32(2) + Field("met") + I32(1) + Field("\xA4\xA2") + I32(-7) +
        Field("\xA4\xA2\xA4\xCA\xA4\xBF") + Field("\xA4\xEF") + U32(0xDEADBEEF) + U32(1) +
        Field("\xBC\xEA\xBB\xE6") + Field("header.bmp") + Field("footer.bmp") +
        Field(std::string("line\xFF\xF0"
                          "bold\xFF\xF5\0",
                          13)) +
        U32(0) + U32(1) + Field("\xB7\xEE") + Field("moon.bmp") + Field("jis-fixed") + Field("") +
        Field("Noto Sans CJK JP");
    TSaveGame expected;
    expected.NextFile = "letter1.mle";
    expected.ParamNames = {"met", "\xA4\xA2"};
    expected.ParamValues = {1, -7};
    expected.YouName = "\xA4\xA2\xA4\xCA\xA4\xBF";
    expected.MeName = "\xA4\xEF";
    expected.RandomState = 0xDEADBEEF;
    expected.Received = {{"\xBC\xEA\xBB\xE6", "header.bmp", "footer.bmp",
                          std::string("line\xFF\xF0"
                                      "bold\xFF\xF5\0",
                                      13)}};
    expected.Album = {{"\xB7\xEE", "moon.bmp"}};
    expected.Settings = {"jis-fixed", "", "Noto Sans CJK JP", false};
    struct Case {
        std::int32_t mainX, mainY, messageX, messageY;
        TWindowPlace main, message;
    };
    // Only exactly 0, 0 means never placed: 0, 7 counts as placed. The values -100000 and 100000
    // are accepted at the bounds, while 100001 is refused elsewhere.
    const Case cases[] = {
        {-20, 130, 1900, 0, {true, -20, 130}, {true, 1900, 0}},
        {0, 0, 0, 7, {false, 0, 0}, {true, 0, 7}},
        {0, 0, 0, 0, {false, 0, 0}, {false, 0, 0}},
        {-100000, 100000, 1, 0, {true, -100000, 100000}, {true, 1, 0}},
    };
    for (const Case &test : cases) {
        const std::string bytes =
            VersionOne(story, 0, test.mainX, test.mainY, test.messageX, test.messageY);
        TSaveGame save;
        ASSERT_NO_THROW(save = TSaveGame::Decode(bytes)) << Refusal(bytes);
        expected.MainPlace = test.main;
        expected.MessagePlace = test.message;
        EXPECT_EQ(save, expected) << test.mainX << ", " << test.mainY;
        EXPECT_EQ(save.Scene, TScene());
        // Written again it is a save of this version, and reads back the same.
        EXPECT_EQ(TSaveGame::Decode(save.Encode()), save);
        // A version 1 save has no checksum to catch a cut, so each field's own length check must
        // refuse every shorter prefix.
        for (std::size_t length = 0; length < bytes.size(); ++length)
            EXPECT_NE(Refusal(bytes.substr(0, length)), "accepted") << "cut at " << length;
    }
}

TEST(SaveFormat, NamesOnlyFilesInsideTheScenarioFolder) {
    TScenarioDir dir;
    dir.WriteBytes("letter1.mle", "<fileread end>");
    std::filesystem::create_directory(dir.Path / "sub");
    dir.WriteBytes("sub/next.mle", "<fileread end>");
    // A folder named like a script, so that a name which exists but cannot be read as a file is
    // refused.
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
        {"nothing shown or played yet", [](TSaveGame &save) { save.Scene = TScene(); }, ""},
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
        {"a scene picture outside", [](TSaveGame &save) { save.Scene.Picture = "/etc/passwd"; },
         "the scene's picture: '/etc/passwd' is an absolute name"},
        {"a background outside",
         [](TSaveGame &save) { save.Scene.MessageBackground = "sub/../../bg.bmp"; },
         "the message view's background: 'sub/../../bg.bmp' has a '..' part"},
        {"a tune outside", [](TSaveGame &save) { save.Scene.Tune = "../../music/a.mid"; },
         "the tune: '../../music/a.mid' has a '..' part"},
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
        // An empty expected reason means CheckFolder must not throw at all.
        if (std::string(test.reason).empty())
            EXPECT_EQ(why, "") << test.what;
        else
            EXPECT_EQ(why.rfind(test.reason, 0), 0u) << test.what << ": " << why;
    }
}

} // namespace
