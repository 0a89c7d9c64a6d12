// The common tag set: text and display codes, flags and parameters, conditions, names, choices.

#include "QMBKernel2.h"
#include "play.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Each case runs in a fresh scripted player, so no flag, parameter or name carries over. The
// expected text is what Shown collects from the message lines: ASCII comes out in small letters
// and display codes are written in braces, so "Hello <b>World</b>" shows as "hello{b}world{/b}".
TEST(Interpreter, RunsTheCommonTags) {
    struct Case {
        const char *script;
        const char *shown;
    };
    // In the wrap case, 2147483647 plus 1 wraps to a negative value, so parmlt x 0 holds. In the
    // nested case with flag a unset, skipping the outer area also skips the inner one, so only "!"
    // is shown.
    const Case cases[] = {
        {"Hello <b>World</b>", "hello{b}world{/b}"},
        {"a<br>b<p>c<w>d<pause>e<col>f</col>", "a{br}b{p}c{w}d{pause}e{col}f{/col}"},
        {"<br junk>", "{br}"},
        {"<flagset met><flagif met>A</flagif><flagunless met>B</flagunless>", "a"},
        {"<flagset met><flagreset met><flagif met>A</flagif><flagunless met>B</flagunless>", "b"},
        // A parameter of 2 is neither set nor not set.
        {"<parmset f 2 0><flagif f>A</flagif><flagunless f>B</flagunless>end", "end"},
        {"<FLAGSET Met><flagif MET>yes</flagif>", "yes"},
        {"<parmset love 10 0><parmeq love 10>ten</parmeq>", "ten"},
        {"<parmsub love 3 0><parmeq love -3>minus three</parmeq>", "minus three"},
        {"<parmset love 5 0><parmadd love 2 0><parmge love 7>ge</parmge><parmlt love 7>lt</parmlt>",
         "ge"},
        {"<parmset x 2147483647 0><parmadd x 1 0><parmlt x 0>wrapped</parmlt>", "wrapped"},
        // Wrong argument counts: the tag is not run, and a conditional takes no area.
        {"<parmeq love>x</parmeq>", "x"},
        {"<flagif>x</flagif>", "x"},
        {"<parmset love 10 5 ><parmeq love 0>not run</parmeq>", "not run"},
        {"<parmset love 10><parmeq love 0>not run</parmeq>", "not run"},
        {"<flagset a><flagif a>x<flagif b>y</flagif>z</flagif>!", "xz!"},
        {"<flagif a>x<flagif a>y</flagif>z</flagif>!", "!"},
        {"<me>から<you>へ", "わたしからあなたへ"},
        {"<setyou>太郎</setyou><setme>花子</setme><you>と<me>", "太郎と花子"},
        {"<hello world>text</hello>", "text"},
        {"", ""},
    };
    for (const Case &c : cases) {
        TScriptedPlayer player;
        EXPECT_EQ(Shown(player, c.script), c.shown) << c.script;
    }
}

// The third argument of parmset and parmadd is a range: the tag adds a draw below it to the second
// argument. Traced: a = 0+3 = 3, b = 10+4 = 14, and c = 7 then gets 0+272, which makes 279. A
// range of 0 draws 0.
TEST(Interpreter, DrawsFromTheStoryGenerator) {
    // Golden values of the 32-bit generator from seed 1: 3 of 100, then 4 of 5, 0 of 0, 272 of
    // 1000.
    TScriptedPlayer player;
    // Seeding before the script fixes the sequence, so the golden draws above hold.
    player.StoryState.Random.Seed(1);
    EXPECT_EQ(Shown(player,
                    "<parmset a 0 100><parmset b 10 5><parmset c 7 0><parmadd c 0 1000>"
                    "<parmeq a 3>A</parmeq><parmeq b 14>B</parmeq><parmeq c 279>C</parmeq>"),
              "abc");
    // After the draws, the generator has moved on to this value, so the check covers its state as
    // well as its results.
    EXPECT_EQ(player.StoryState.Random.SeedValue(), 1172187917u);
}

// Two hundred draws of "10 5" must each land in [10, 15), which prints one dot per draw. The 0 and
// 4 marks show that 10 and 14, the two ends, are both reached. The fixed seed keeps the run
// repeatable.
TEST(Interpreter, KeepsRandomValuesInRange) {
    TScriptedPlayer player;
    player.StoryState.Random.Seed(12345);
    std::string script;
    for (int draw = 0; draw < 200; ++draw)
        script += "<parmset v 10 5><parmge v 10><parmlt v 15>.</parmlt></parmge>"
                  "<parmeq v 10>0</parmeq><parmeq v 14>4</parmeq>";
    const std::string shown = Shown(player, script);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '.'), 200);
    EXPECT_NE(shown.find('0'), std::string::npos); // both ends of the range are reached
    EXPECT_NE(shown.find('4'), std::string::npos);
}

// A malformed number ends the run with an error that names the tag and the text in small letters,
// so "1O" appears as '1o'. 2147483648 is one past INT32_MAX and is refused rather than wrapped.
// The value of an item is checked the same way.
TEST(Interpreter, EndsTheRunOnANumberThatIsNotOne) {
    struct Case {
        const char *script;
        const char *error;
    };
    const Case cases[] = {
        {"<parmset love 1O 0>", "error test: parmset: '1o' is not a number"},
        {"<parmadd love 1 x>", "error test: parmadd: 'x' is not a number"},
        {"<parmsub love - 0>", "error test: parmsub: '-' is not a number"},
        {"<parmeq love 2147483648>x</parmeq>", "error test: parmeq: '2147483648' is not a number"},
        {"<parmge love +-1>x</parmge>", "error test: parmge: '+-1' is not a number"},
        {"<parmlt love 0x10>x</parmlt>", "error test: parmlt: '0x10' is not a number"},
        {"<select a><item one>x</item></select>", "error test: item: 'one' is not a number"},
    };
    for (const Case &c : cases) {
        TScriptedPlayer player;
        // A fresh player starts with an empty transcript, so back() afterwards can only be this
        // case's line.
        EXPECT_EQ(player.Transcript().size(), 0u);
        PlaySection(player, "event", c.script);
        EXPECT_EQ(player.Transcript().back(), c.error) << c.script;
    }
    // Signs and the ends of the 32-bit range are numbers.
    TScriptedPlayer player;
    EXPECT_EQ(Shown(player, "<parmset a +5 0><parmeq a 5>a</parmeq>"
                            "<parmset b -2147483648 0><parmlt b -2147483647>b</parmlt>"),
              "ab");
}

// The same reading without a script, for the command line's --set and the checker.
TEST(Interpreter, ParsesNumbersAsTagsDo) {
    // Only an optional sign followed by decimal digits within the 32-bit range parses. An empty
    // text, a lone or doubled sign, a letter, hex, a leading blank and overflow all give nullopt.
    const std::pair<const char *, std::optional<std::int32_t>> cases[] = {
        {"0", 0},
        {"+5", 5},
        {"-2147483648", INT32_MIN},
        {"2147483647", INT32_MAX},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"1O", std::nullopt},
        {"0x10", std::nullopt},
        {" 1", std::nullopt},
        {"2147483648", std::nullopt},
    };
    for (const auto &[text, value] : cases)
        EXPECT_EQ(TQMBEngine::ParseNumber(text), value) << text;
}

// Text that is waiting when a picture tag comes is shown and read first. A picture tag without a
// name records nothing. A missing picture gives a notice and the run goes on, unlike a missing
// letter header.
TEST(Interpreter, ShowsTextBeforeThePictureChanges) {
    TScriptedPlayer player;
    player.MissingFiles = {"gone.bmp"};
    EXPECT_EQ(PlaySection(player, "event",
                          "Hello<picture BG01.BMP><picture><picture gone.bmp>after<bgm theme>"),
              Lines({"mail pages hidden", "message hello", "read", "picture bg01.bmp",
                     "notice gone.bmp がオープンできません", "bgm theme", "message after", "read",
                     "end"}));
}

// The scripted player answers the choice with 2, which is stored in answer, so parmeq answer 2
// shows "no". Text between the items, such as "ignored<b>", is not offered.
TEST(Interpreter, OffersChoicesAndStoresTheDroppedValue) {
    TScriptedPlayer player;
    player.Drops = {2};
    EXPECT_EQ(PlaySection(player, "event",
                          "どうする？<select answer><item 1>はい</item>ignored<b>"
                          "<item 2>いいえ</item></select><parmeq answer 2>no</parmeq>"),
              Lines({"mail pages hidden", "message どうする？", "read", "choices 1 はい | 2 いいえ",
                     "take 2", "message no", "read", "end"}));
}

// All seven items appear in the choices line; the engine sets no cap of its own.
TEST(Interpreter, OffersEveryItemAndLeavesTheLimitToThePalette) {
    TScriptedPlayer player;
    player.Drops = {6};
    PlaySection(
        player, "event",
        "<select n><item 1>a</item><item 2>b</item><item 3>c</item><item 4>d</item>"
        "<item 5>e</item><item 6>f</item><item 7>g</item></select><parmeq n 6>six</parmeq>");
    EXPECT_EQ(Lines(player.Transcript()),
              Lines({"mail pages hidden", "choices 1 a | 2 b | 3 c | 4 d | 5 e | 6 f | 7 g",
                     "take 6", "message six", "read", "end"}));
}

TEST(Interpreter, SelectsWithoutItemsOrNameDoNotWait) {
    TScriptedPlayer player;
    player.Drops = {1};
    // No item: nothing is offered and the parameter keeps its value. No name: no area is taken,
    // so the item texts run as story text.
    EXPECT_EQ(Shown(player, "<parmset a 4 0><select a>just text</select><parmeq a 4>kept</parmeq>"
                            "<select><item 1>yes</item></select>"),
              "keptyes");
    // The single drop is still queued, so neither select asked the player for a choice.
    EXPECT_EQ(player.Drops.size(), 1u);
}

// The choices line shows the item text raw, tags included.
TEST(Interpreter, KeepsItemTextUnrun) {
    TScriptedPlayer player;
    player.Drops = {1};
    // The flag tag inside the item never runs, so nothing after the choice is shown.
    EXPECT_EQ(PlaySection(player, "event",
                          "<select a><item 1><b>太字</b><flagset x></item></select>"
                          "<flagif x>ran</flagif>"),
              Lines({"mail pages hidden", "choices 1 <b>太字</b><flagset x>", "take 1", "end"}));
}

} // namespace
