/*
 * Tests the letter pad, which stacks a header image from SetPaper, one strip per line of text from
 * WriteText, and a footer from AddSheet, all 585 pixels wide. Each strip ends in a ruled line in
 * the BorderLine colour that was current when the strip was added. The fixture records every drawn
 * piece and its cell through the PieceDrawn callback, so tests can check positions as well as
 * pixels. SetPaper comes first and starts a new letter, WriteText adds lines, and AddSheet closes
 * the letter with its footer.
 */
#include "letterpad.h"

#include "euc.h"
#include "pixels.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Builds a two-byte display command: the escape byte 0xFF followed by the command byte.
const std::string Code(unsigned char command) {
    return std::string("\xFF") + char(command);
}
// Per the cases below, these are a line break, a paragraph, a wait and a pause; the first two
// start new lines and the last two take no cell.
const std::string Br = Code(0xF0), P = Code(0xF1), W = Code(0xF2), Pause = Code(0xF3);
// Col starts coloured ink and EndCol ends it; LetterLine is the mark of a new call that joins the
// texts of a filed letter.
const std::string Col = Code(0xF6), EndCol = Code(0xF7), LetterLine = Code(0xF8);

const QColor Maroon(0x80, 0, 0);
const QColor HeaderColour(200, 220, 255);
const QColor FooterColour(255, 220, 200);
// The header is as wide as the pad, so header, strips and footer share one width unless a narrower
// sheet is added.
const QSize HeaderSize(585, 60);
const QSize FooterSize(585, 40);

// A pad on its header, with the form's ruled-line colour, recording what it draws.
class LetterpadTest : public testing::Test {
protected:
    // Reused by every case of a test; SetPaper restarts it between cases.
    TLetterpad Pad;
    std::vector<std::pair<QString, QRect>> Pieces;
    TCell Cell{};

    // The rule colour is set before the paper so that every strip in these tests is ruled in
    // maroon.
    void SetUp() override {
        Pad.BorderLine = Maroon;
        Pad.SetPaper(Filled(HeaderSize, HeaderColour));
        Pad.PieceDrawn = [this](const QString &piece, QRect cell) {
            Pieces.push_back({piece, cell});
        };
        // Taken after SetPaper from the pad's own font, so the geometry helpers follow whatever
        // cell size that font gives.
        Cell = CellOf(Pad.TextFont.Font);
    }

    // One strip is the cell height plus 12 pixels; with a 16-pixel cell a strip is 28 tall, and
    // strip 1 starts at 60 + 28 = 88.
    int Strip() const { return Cell.Height + 12; }
    int StripTop(int strip) const { return HeaderSize.height() + strip * Strip(); }
    // The number of full-width cells from x = 8 that fit before the right limit of width − 2
    // cells; with 14-pixel cells, (585 − 28 − 8) / 14 + 1 = 39 + 1 = 40.
    int PerLine() const { return (585 - 2 * Cell.Width - 8) / Cell.Width + 1; }
    // The rows of a strip above its ruled line, where its text is written.
    QRect TextRows(int strip) const { return QRect(0, StripTop(strip), 585, Strip() - 4); }
    // A character's cell sits 8 pixels in from the left edge and 8 below the top of its strip.
    QRect CellAt(int strip, int column) const {
        return QRect(8 + column * Cell.Width, StripTop(strip) + 8, Cell.Width, Cell.Height);
    }
};

// Encodes the UTF-8 text to EUC count times; used to fill exactly one line with PerLine() copies.
std::string Repeat(const std::string &utf8, int count) {
    std::string text;
    for (int at = 0; at < count; ++at)
        text += Euc(utf8);
    return text;
}

} // namespace

// Every new line appends one strip: the letter is header + strips + footer tall.
TEST_F(LetterpadTest, HeightIsHeaderAndOneStripALineAndFooter) {
    struct Case {
        const char *name;
        std::vector<std::string> texts; // one WriteText each
        int strips;
    };
    // Each case expects the whole image to be header, then strips × Strip(), then footer tall, so
    // any extra or missing line shows up as a height mismatch.
    const Case cases[] = {
        {"no text joins header and footer", {}, 0},
        {"an empty text takes no strip", {""}, 0},
        {"a style code alone takes no strip", {Col + EndCol}, 0},
        {"a line break alone leaves an empty line", {Br}, 1},
        {"one character", {Euc("あ")}, 1},
        {"two line breaks leave an empty line", {Euc("あ") + Br + Br + Euc("い")}, 3},
        {"a paragraph", {Euc("あ") + P + Euc("い")}, 2},
        {"a full line ends there", {Repeat("あ", PerLine())}, 1},
        {"a full line with a hanging full stop", {Repeat("あ", PerLine()) + Euc("。")}, 1},
        {"a full line, then a line break", {Repeat("あ", PerLine()) + Br + Euc("い")}, 2},
        {"a full line, then two line breaks", {Repeat("あ", PerLine()) + Br + Br + Euc("い")}, 3},
        {"a full line, then a paragraph", {Repeat("あ", PerLine()) + P + Euc("い")}, 2},
        {"each call starts a line of its own", {Euc("あ"), Euc("い")}, 2},
        {"a call after a full line", {Repeat("あ", PerLine()), Euc("い")}, 2},
        {"a paragraph begins a call", {Euc("あ"), P + Euc("い")}, 2},
        {"a line break begins a call", {Euc("あ"), Br + Euc("い")}, 2},
        {"the mark of a new call in a filed letter", {Euc("あ") + LetterLine + Euc("い")}, 2},
        {"the mark after a full line", {Repeat("あ", PerLine()) + LetterLine + Euc("い")}, 2},
        {"the mark, then a paragraph", {Euc("あ") + LetterLine + P + Euc("い")}, 2},
        {"waits are nothing on paper", {Euc("あ") + W + Euc("い") + Pause + Euc("う")}, 1},
        {"a lone code byte at the end is ignored", {Euc("あ") + "\xFF"}, 1},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // Restarts the letter so the strips of one case do not carry over into the next.
        Pad.SetPaper(Filled(HeaderSize, HeaderColour));
        for (const std::string &text : test.texts)
            Pad.WriteText(text);
        Pad.AddSheet(Filled(FooterSize, FooterColour));
        const int height = HeaderSize.height() + test.strips * Strip() + FooterSize.height();
        EXPECT_EQ(Pad.size(), QSize(585, height));
        const QImage shown = Pad.Shown();
        ASSERT_EQ(shown.size(), QSize(585, height));
        const QRect footer(0, height - FooterSize.height(), 585, FooterSize.height());
        // The footer and header must stay unpainted, which shows strips are drawn only between
        // them.
        EXPECT_EQ(PixelsNotOf(shown, footer, FooterColour), 0);
        EXPECT_EQ(PixelsNotOf(shown, QRect(QPoint(0, 0), HeaderSize), HeaderColour), 0);
    }
}

TEST_F(LetterpadTest, WaitsLeaveNoTraceInTheText) {
    Pad.WriteText(Euc("あ") + W + Euc("い") + Pause + Euc("う"));
    ASSERT_EQ(Pieces.size(), 3u);
    // Three pieces in columns 0, 1 and 2 of one strip: neither wait moved the pen or broke the
    // line.
    for (int at = 0; at < 3; ++at)
        EXPECT_EQ(Pieces[at].second.topLeft(), CellAt(0, at).topLeft()) << at;
}

// The ruled line is two pixels of BorderLine ending at y = strip − 3, from x = 6 to width − 6.
TEST_F(LetterpadTest, TheRuledLineLiesThreeAboveTheStripsBottom) {
    Pad.WriteText(Br);
    const QImage shown = Pad.Shown();
    // The rule's lower row is 3 above the strip's bottom and its upper row is ruleY − 1, so it
    // spans 2 rows.
    const int ruleY = StripTop(0) + Strip() - 3;
    const QRect rule(6, ruleY - 1, 585 - 12, 2);
    EXPECT_EQ(PixelsOf(shown, rule, Maroon), rule.width() * rule.height());
    const QRect strip(0, StripTop(0), 585, Strip());
    EXPECT_EQ(PixelsOf(shown, strip, Maroon), rule.width() * rule.height());
    // A break alone draws no text, so everything in the strip except the two rule rows is white.
    EXPECT_EQ(PixelsOf(shown, strip, Qt::white), strip.width() * strip.height() - 2 * rule.width());
}

TEST_F(LetterpadTest, TextSitsOnItsStripAboveTheRuledLine) {
    Pad.WriteText(Euc("あ漢") + Br + Euc("字"));
    ASSERT_EQ(Pieces.size(), 3u);
    EXPECT_EQ(Pieces[0].second.topLeft(), QPoint(8, StripTop(0) + 8));
    // Pieces[2] is 字, the first character after the break, at the start of the second strip.
    EXPECT_EQ(Pieces[2].second.topLeft(), QPoint(8, StripTop(1) + 8));
    const QImage shown = Pad.Shown();
    for (int strip = 0; strip < 2; ++strip) {
        const QRect inkRows = TextRows(strip);
        const QRect whole(0, StripTop(strip), 585, Strip());
        EXPECT_GT(PixelsNotOf(shown, inkRows, Qt::white), 40) << strip;
        // Nothing but white and the rule in the strip outside the text rows.
        EXPECT_EQ(PixelsNotOf(shown, whole, Qt::white) - PixelsNotOf(shown, inkRows, Qt::white),
                  PixelsOf(shown, whole, Maroon))
            << strip;
    }
}

TEST_F(LetterpadTest, ColourChangesTheInkFromTheNextCharacterOn) {
    Pad.WriteText(Euc("あ") + Col + Euc("あ") + EndCol + Euc("あ"));
    const QImage shown = Pad.Shown();
    // Plain ink before Col, coloured ink between Col and EndCol, and dark ink again after EndCol.
    EXPECT_EQ(MagentaPixels(shown, CellAt(0, 0)), 0);
    EXPECT_GT(MagentaPixels(shown, CellAt(0, 1)), 20);
    EXPECT_EQ(MagentaPixels(shown, CellAt(0, 2)), 0);
    EXPECT_GT(DarkPixels(shown, CellAt(0, 2)), 20);
    // The colour codes change the ink while drawing but leave the pad's configured colour black.
    EXPECT_EQ(Pad.TextFont.Colour, QColor(Qt::black));
}

TEST_F(LetterpadTest, ANarrowerFooterSitsAtTheLeftAndThePadKeepsItsWidth) {
    Pad.WriteText(Euc("あ"));
    Pad.AddSheet(Filled(QSize(200, 40), FooterColour));
    EXPECT_EQ(Pad.size(), QSize(585, HeaderSize.height() + Strip() + 40));
    const QImage shown = Pad.Shown();
    const int top = StripTop(1);
    EXPECT_EQ(PixelsNotOf(shown, QRect(0, top, 200, 40), FooterColour), 0);
    // The footer keeps its own width at the left; the rest of its rows up to 585 are white.
    EXPECT_EQ(PixelsNotOf(shown, QRect(200, top, 385, 40), Qt::white), 0);
}

TEST_F(LetterpadTest, ANewBorderLineColourOnlyRulesLaterStrips) {
    Pad.WriteText(Euc("あ"));
    Pad.BorderLine = QColor(Qt::blue);
    Pad.WriteText(Euc("い"));
    const QImage shown = Pad.Shown();
    // StripTop(n + 1) − 3 is the rule row of strip n, so this reads strip 0's rule and the next
    // line reads strip 1's.
    EXPECT_EQ(shown.pixelColor(100, StripTop(1) - 3), Maroon);
    EXPECT_EQ(shown.pixelColor(100, StripTop(2) - 3), QColor(Qt::blue));
}

TEST_F(LetterpadTest, SetPaperStartsANewLetter) {
    Pad.WriteText(Euc("あ") + Br + Euc("い"));
    Pad.SetPaper(Filled(QSize(400, 30), Qt::gray));
    // The pad takes the new paper's size and drops the earlier strips.
    EXPECT_EQ(Pad.size(), QSize(400, 30));
    // The pen is placed in the font the paper came with, though the pad is written on later and
    // the player chose a larger font in between: the first line stands as the paper set it.
    Pad.TextFont.Font.setPointSize(Pad.TextFont.Font.pointSize() * 2);
    Pad.WriteText(Euc("う"));
    EXPECT_EQ(Pieces.back().second.topLeft(), QPoint(8, 30 + 8));
    EXPECT_EQ(Pad.Shown().size(), QSize(400, 30 + Strip()));
}

// A long letter grows in steps; what was written stays where it was.
TEST_F(LetterpadTest, ALongLetterKeepsEveryStripAsItGrows) {
    Pad.WriteText(Euc("あ"));
    const QImage firstStrip = Pad.Shown().copy(0, StripTop(0), 585, Strip());
    // Three hundred lines make the image grow many times over, so each regrowth must keep the
    // strips already drawn.
    const int lines = 300;
    for (int line = 1; line < lines; ++line)
        Pad.WriteText(Euc("い"));
    Pad.AddSheet(Filled(FooterSize, FooterColour));
    const QImage shown = Pad.Shown();
    ASSERT_EQ(shown.height(), HeaderSize.height() + lines * Strip() + FooterSize.height());
    // The first strip is compared pixel for pixel with how it looked before the pad grew.
    EXPECT_EQ(shown.copy(0, StripTop(0), 585, Strip()), firstStrip);
    EXPECT_EQ(PixelsNotOf(shown, QRect(QPoint(0, 0), HeaderSize), HeaderColour), 0);
    for (int strip = 0; strip < lines; ++strip) {
        // Every strip still has its rule and its ink in column 0.
        ASSERT_EQ(shown.pixelColor(300, StripTop(strip + 1) - 3), Maroon) << strip;
        ASSERT_GT(DarkPixels(shown, CellAt(strip, 0)), 20) << strip;
    }
}

TEST(TLetterpadStart, StartsWithTheLettersFontAndABlackRule) {
    TLetterpad pad;
    EXPECT_EQ(pad.TextFont.Font.family(), QStringLiteral("jis-fixed"));
    EXPECT_EQ(pad.TextFont.Font.pointSize(), 14);
    EXPECT_EQ(pad.TextFont.Colour, QColor(Qt::black));
    EXPECT_EQ(pad.BorderLine, QColor(Qt::black));
    // BorderLine is also reachable as a Qt property and writes through to the same field.
    pad.setProperty("BorderLine", Maroon);
    EXPECT_EQ(pad.BorderLine, Maroon);
    pad.WriteText(Euc("あ")); // before any paper: nothing to draw on, and nothing breaks
    // With no paper, the pad stays zero wide.
    EXPECT_EQ(pad.width(), 0);
}

// A filed letter is drawn again in one call, its texts joined with the mark of a new call: it
// looks as the pad looked after the texts had come one call each.
TEST_F(LetterpadTest, ALetterDrawnAgainFromItsJoinedTextLooksAsItWasWritten) {
    const std::vector<std::vector<std::string>> letters = {
        {Euc("あ"), Euc("い")},
        {Repeat("あ", PerLine()), Euc("い")},
        {Repeat("あ", PerLine()) + Euc("。"), Euc("い")},
        {Euc("あ"), P + Euc("い"), Br + Euc("う")},
        {Repeat("あ", PerLine()), P + Euc("い"), Repeat("う", PerLine() + 3)},
        {Col + Euc("あ"), Euc("い") + EndCol + Br, Br + Euc("う")},
        {Euc("あ") + W, Pause + Euc("い")},
    };
    for (const std::vector<std::string> &texts : letters) {
        std::string joined;
        for (const std::string &text : texts)
            joined += (joined.empty() ? "" : LetterLine) + text;
        SCOPED_TRACE(Readable(joined));
        TLetterpad written, again;
        // Both pads get the same rule colour and header, so any difference comes from the line
        // breaking alone.
        for (TLetterpad *pad : {&written, &again}) {
            pad->BorderLine = Maroon;
            pad->SetPaper(Filled(HeaderSize, HeaderColour));
        }
        for (const std::string &text : texts)
            written.WriteText(text);
        again.WriteText(joined);
        for (TLetterpad *pad : {&written, &again})
            pad->AddSheet(Filled(FooterSize, FooterColour));
        // The whole images must match, which covers positions, colours, rules and height at once.
        EXPECT_EQ(again.Shown(), written.Shown());
    }
}
