// The tag scanner: parts, fields, argument counts and areas.

#include "QMBKernel.h"
#include "euc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Parts(const std::string &script) {
    std::string_view text = script;
    std::vector<std::string> parts;
    std::string part;
    while (!text.empty()) {
        TQMBEngine::NextParts(text, part);
        if (!part.empty()) parts.push_back(part);
    }
    return parts;
}

TEST(Scanner, TakesPartsOffTheFront) {
    struct Case {
        const char *script;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"Hello <b>World</b>", {"hello", "<b>", "world", "</b>"}},
        {"abc <br> def", {"abc", "<br>", "def"}},
        {"<FLAGSET Met>", {"<flagset met>"}},
        {"just text", {"just text"}},
        {"text <abc", {"text", "<abc"}},
        {"a > b", {"a > b"}},
        {"  \t<p>  ", {"<p>"}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Parts(c.script), c.parts) << c.script;
}

TEST(Scanner, KeepsTwoByteCharactersWhole) {
    // The second byte of a two-byte character is never lowered and never ends a part, even when
    // it is not a valid EUC-JP byte.
    EXPECT_EQ(Parts(Euc("<setyou>ＡＢ太郎</setyou>")),
              (std::vector<std::string>{"<setyou>", Euc("ＡＢ太郎"), "</setyou>"}));
    EXPECT_EQ(Parts("\xA4<X<y>"), (std::vector<std::string>{"\xA4<x", "<y>"}));
    EXPECT_EQ(Parts("<a \xA4>B>c"), (std::vector<std::string>{"<a \xA4>b>", "c"}));
    EXPECT_EQ(Parts("Z\xB0"), (std::vector<std::string>{"z\xB0"})); // lead byte last: alone
}

TEST(Scanner, CountsFields) {
    struct Case {
        const char *text;
        int fields;
    };
    const Case cases[] = {
        {"", 0},
        {"love", 1},
        {"love 10 5", 3},
        {"love 10 5 ", 4},
        {"love   10", 2},
        {"  love", 1},
        {"<parmset love 10 5>", 4},
        {"<br>", 1},
        {"<fileread >", 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TQMBEngine::TagArgc(c.text, ' '), c.fields) << '"' << c.text << '"';
}

TEST(Scanner, TakesFieldsInOrder) {
    std::string_view tag = "<parmset  love 10 5>";
    EXPECT_EQ(TQMBEngine::TagParts(tag, ' '), "parmset");
    EXPECT_EQ(tag, " love 10 5");
    EXPECT_EQ(TQMBEngine::TagArgc(tag, ' '), 3);
    EXPECT_EQ(TQMBEngine::TagParts(tag, ' '), "love");
    EXPECT_EQ(TQMBEngine::TagParts(tag, ' '), "10");
    EXPECT_EQ(TQMBEngine::TagParts(tag, ' '), "5");
    EXPECT_EQ(TQMBEngine::TagParts(tag, ' '), "");

    // A two-byte character takes its second byte along, blank or not.
    std::string_view odd = "<album \xA4 x>";
    EXPECT_EQ(TQMBEngine::TagParts(odd, ' '), "album");
    EXPECT_EQ(TQMBEngine::TagParts(odd, ' '), "\xA4 x");
}

TEST(Scanner, CutsAreasByDepth) {
    struct Case {
        const char *name;
        const char *script;
        const char *area;
        const char *rest;
    };
    const Case cases[] = {
        {"flagif", "A<flagif x>B</flagif>C</flagif>D", "a<flagif x>b</flagif>c", "D"},
        {"flagif", "A</FLAGIF junk>B", "a", "B"},
        // A text run that holds the name raises the depth as well.
        {"item", "the item</item>X</item>Y", "the item</item>x", "Y"},
        // Without its closing tag the area takes the rest.
        {"select", "<item 1>a</item>", "<item 1>a</item>", ""},
        // A closing mark anywhere inside a tag closes.
        {"b", "x<a/b>y", "x", "y"},
    };
    for (const Case &c : cases) {
        std::string_view text = c.script;
        EXPECT_EQ(TQMBEngine::TagAreaGet(text, c.name), c.area) << c.script;
        EXPECT_EQ(std::string(text), c.rest) << c.script;
    }
}

// An area that is run is scanned where it stands; it must give the parts, the rest and the depth
// of the joined copy that TagAreaGet hands on, and a skipped area must end where that one does.
TEST(Scanner, RunsAreasAsTheirJoinedCopies) {
    struct Case {
        const char *name;
        const char *script;
        bool inPlace;
    };
    const Case cases[] = {
        {"flagif", "A \xA4\xA2 <FLAGIF X>\xA4\xA4 y</FlagIf> Z </flagif>rest", true},
        {"item", "The ITEM</item>X</item>Y", true},
        {"b", "x <a/B> y", true},
        {"select", "<item 1>a</item> ", true},
        // Stripping the blank after a lead byte leaves the byte to take the next part's '<'.
        {"flagif", "a\xA4 <br>b</flagif>c", false},
        {"flagif", "a\xA4\xA4\xA4  <b>y</flagif>z", false},
        // A capital second byte is no capital of the name: "\xA4I" is one character.
        {"item", "\xA4Item</item>z</item>w", true},
        {"item", "<x \xA4ITEM>q</item>w", true},
    };
    for (const Case &c : cases) {
        std::string_view copied = c.script, run = c.script, skipped = c.script;
        const std::string area = TQMBEngine::TagAreaGet(copied, c.name);
        std::string spare;
        const TQMBEngine::TArea toRun = TQMBEngine::TagAreaToRun(run, c.name, spare);
        TQMBEngine::TagAreaSkip(skipped, c.name);
        EXPECT_EQ(run, copied) << c.script;
        EXPECT_EQ(skipped, copied) << c.script;
        EXPECT_EQ(toRun.InPlace, c.inPlace) << c.script;
        EXPECT_EQ(Parts(std::string(toRun.Text)), Parts(area)) << c.script;
        EXPECT_EQ(TQMBEngine::Joined(toRun.Text), area) << c.script;
    }
}

TEST(Scanner, SkipsAreasAndTags) {
    std::string_view text = "<flagif a><flagif b>x</flagif></flagif>rest";
    text.remove_prefix(10);
    TQMBEngine::TagAreaSkip(text, "flagif");
    EXPECT_EQ(text, "rest");

    std::string_view tags = "a<b>c<Stop now>d";
    TQMBEngine::TagSkip(tags, "stop");
    EXPECT_EQ(tags, "d");
}

} // namespace
