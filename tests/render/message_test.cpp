#include "message.h"

#include "euc.h"
#include "pixels.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

const std::string Code(unsigned char command) {
    return std::string("\xFF") + char(command);
}
const std::string Br = Code(0xF0), P = Code(0xF1), W = Code(0xF2), Pause = Code(0xF3);
const std::string Bold = Code(0xF4), Plain = Code(0xF5), Col = Code(0xF6), EndCol = Code(0xF7);

std::string Repeat(const std::string &utf8, int count) {
    std::string text;
    for (int at = 0; at < count; ++at)
        text += Euc(utf8);
    return text;
}

// A message view of its designed size on a black background, recording what it draws.
class MessageTest : public testing::Test {
protected:
    TMessage View;
    std::vector<std::pair<QString, QPoint>> Pieces;
    TCell Cell{};

    void SetUp() override {
        View.SetBackground(Filled(TMessage::DesignSize, Qt::black));
        View.PieceDrawn = [this](const QString &piece, QRect cell) {
            Pieces.push_back({piece, cell.topLeft()});
        };
        Cell = CellOf(View.TextFont.Font);
    }

    int Width() const { return TMessage::DesignSize.width(); }
    int Height() const { return TMessage::DesignSize.height(); }
    int Pitch() const { return Cell.Height + 8; }
    // What a line and a page hold of full-width characters, by the view's layout rules.
    int PerLine() const { return (Width() - 2 * Cell.Width - 8) / Cell.Width + 1; }
    int Lines() const { return (Height() - Cell.Height - 8) / Pitch() + 1; }
    QRect CellAt(int line, int column) const {
        return QRect(8 + column * Cell.Width, 8 + line * Pitch(), Cell.Width, Cell.Height);
    }
    QRect MarkArea() const {
        return QRect(Width() - Cell.Width, Height() - Cell.Height, Cell.Width, Cell.Height);
    }
    bool MarkShows() const { return WhitePixels(View.Shown(), MarkArea()) > 20; }
    QPoint PieceAt(int line, int column) const { return CellAt(line, column).topLeft(); }
};

} // namespace

TEST_F(MessageTest, EmptyTextDrawsNothing) {
    EXPECT_EQ(View.PutText(""), "");
    EXPECT_EQ(View.PenX, 8);
    EXPECT_EQ(View.PenY, 8);
    EXPECT_FALSE(View.Stopped);
    EXPECT_EQ(PixelsNotOf(View.Shown(), View.Shown().rect(), Qt::black), 0);
}

TEST_F(MessageTest, TextThatFitsReturnsNothingAndShowsNoWaitMark) {
    EXPECT_EQ(View.PutText(Euc("あいう")), "");
    EXPECT_FALSE(View.Stopped);
    EXPECT_FALSE(MarkShows());
    for (int column = 0; column < 3; ++column)
        EXPECT_GT(WhitePixels(View.Shown(), CellAt(0, column)), 20) << column;
    EXPECT_EQ(View.PenX, 8 + 3 * Cell.Width);
}

// The designed view holds the formulas' numbers of characters and lines; the page then waits,
// and the rest starts with the first character not drawn.
TEST_F(MessageTest, APageHoldsTheLinesAndCharactersOfTheLayout) {
    const int page = PerLine() * Lines();
    const std::string rest = View.PutText(Repeat("あ", page) + Euc("いう"));
    EXPECT_EQ(rest, Euc("いう"));
    EXPECT_TRUE(View.Stopped);
    EXPECT_TRUE(MarkShows());
    ASSERT_EQ(static_cast<int>(Pieces.size()), page);
    for (int at = 0; at < page; ++at)
        ASSERT_EQ(Pieces[at].second, PieceAt(at / PerLine(), at % PerLine())) << at;
    const QImage shown = View.Shown();
    for (int line = 0; line < Lines(); ++line) {
        EXPECT_GT(WhitePixels(shown, CellAt(line, 0)), 20) << line;
        EXPECT_GT(WhitePixels(shown, CellAt(line, PerLine() - 1)), 20) << line;
    }
    EXPECT_EQ(WhitePixels(shown, CellAt(0, PerLine())), 0);
}

// A page whose last line is full, then what follows: the full line ends only when something is
// drawn after it, so the page waits only when there is more to show, and the next page begins
// with what comes next, never empty.
TEST_F(MessageTest, AFullLastLineWaitsOnlyForMoreToShow) {
    struct Case {
        const char *name;
        std::string tail;
        bool waits;          // the page is full and shows the mark
        std::string rest;    // what the next page begins with
    };
    const Case cases[] = {
        {"the text ends there", "", false, ""},
        {"a style code ends it", Col + EndCol, false, ""},
        {"a pause", Pause + Euc("い"), true, Euc("　い")},
        {"a pause at the end", Pause, true, Euc("　")},
        {"a line break", Br + Euc("い"), true, Euc("い")},
        {"a character", Euc("い"), true, Euc("い")},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        View.Clear();
        const std::string rest = View.PutText(Repeat("あ", PerLine() * Lines()) + test.tail);
        EXPECT_EQ(rest, test.rest);
        EXPECT_EQ(View.Stopped, test.waits);
        EXPECT_EQ(MarkShows(), test.waits);
    }
}

// A full line in the middle of a page, then a code and a character: where the character lands.
// A "br" or "p" ends the full line once; a second "br" is the author's empty line.
TEST_F(MessageTest, ALineBreakAfterAFullLineEndsItOnce) {
    struct Case {
        const char *name;
        std::string tail;
        std::vector<std::pair<const char *, QPoint>> pieces; // after the full line, (column, line)
    };
    const Case cases[] = {
        {"br", Br + Euc("い"), {{"い", {0, 1}}}},
        {"br twice", Br + Br + Euc("い"), {{"い", {0, 2}}}},
        {"p keeps its indent", P + Euc("い"), {{"　", {0, 1}}, {"い", {1, 1}}}},
        {"a colour code, then a character", Col + Euc("い") + EndCol, {{"い", {0, 1}}}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        View.Clear();
        Pieces.clear();
        EXPECT_EQ(View.PutText(Repeat("あ", PerLine()) + test.tail), "");
        EXPECT_FALSE(View.Stopped);
        ASSERT_EQ(Pieces.size(), PerLine() + test.pieces.size());
        for (std::size_t at = 0; at < test.pieces.size(); ++at) {
            const auto &[text, cell] = test.pieces[at];
            EXPECT_EQ(Pieces[PerLine() + at].first, QString::fromUtf8(text)) << at;
            EXPECT_EQ(Pieces[PerLine() + at].second, PieceAt(cell.y(), cell.x())) << at;
        }
    }
}

// A full line before a wait: the rest after the wait begins the next line, and when the line was
// the page's last, the next page.
TEST_F(MessageTest, AFullLineStaysFullOverAWait) {
    std::string rest = View.PutText(Repeat("あ", PerLine()) + W + Euc("い"));
    ASSERT_TRUE(View.Waiting);
    EXPECT_EQ(View.PutText(rest), "");
    EXPECT_EQ(Pieces.back().second, PieceAt(1, 0));

    View.Clear();
    rest = View.PutText(Repeat("あ", PerLine() * Lines()) + W + Euc("い"));
    ASSERT_TRUE(View.Waiting);
    EXPECT_FALSE(MarkShows());
    EXPECT_EQ(View.PutText(rest), Euc("い"));
    EXPECT_TRUE(View.Stopped);
    EXPECT_TRUE(MarkShows());
}

// The mark of a last page shows while its click is awaited and goes again without a trace: the
// next message goes on on the same page.
TEST_F(MessageTest, TheClickMarkComesAndGoesLeavingThePage) {
    View.PutText(Euc("あい"));
    const QImage page = View.Shown();
    View.ShowClickMark();
    EXPECT_TRUE(MarkShows());
    View.ShowClickMark(); // shown once: hiding it then leaves the page as it was
    View.HideClickMark();
    EXPECT_FALSE(MarkShows());
    EXPECT_EQ(View.Shown(), page);

    View.ShowClickMark();
    EXPECT_EQ(View.PutText(Euc("う")), "");
    EXPECT_FALSE(MarkShows());
    EXPECT_EQ(Pieces.back().second, PieceAt(0, 2));

    View.ShowClickMark();
    View.Clear();
    EXPECT_EQ(PixelsNotOf(View.Shown(), View.Shown().rect(), Qt::black), 0);
    View.HideClickMark(); // after a clear there is nothing to put back
    EXPECT_EQ(PixelsNotOf(View.Shown(), View.Shown().rect(), Qt::black), 0);
}

TEST_F(MessageTest, PutTextGoesOnWhereThePreviousCallStopped) {
    View.PutText(Euc("あい"));
    View.PutText(Euc("う"));
    ASSERT_EQ(Pieces.size(), 3u);
    EXPECT_EQ(Pieces[2].second, PieceAt(0, 2));
    View.Clear();
    EXPECT_EQ(View.PenX, 8);
    EXPECT_EQ(View.PenY, 8);
    EXPECT_EQ(PixelsNotOf(View.Shown(), View.Shown().rect(), Qt::black), 0);
}

TEST_F(MessageTest, PauseEndsTheCallWithAnIndentedRest) {
    const std::string rest = View.PutText(Euc("あ") + Pause + Euc("い") + Br + Euc("う"));
    EXPECT_EQ(rest, Euc("　い") + Br + Euc("う"));
    EXPECT_TRUE(View.Stopped);
    EXPECT_TRUE(MarkShows());
    ASSERT_EQ(Pieces.size(), 1u);

    View.Clear();
    EXPECT_EQ(View.PutText(rest), "");
    EXPECT_FALSE(View.Stopped);
    ASSERT_EQ(Pieces.size(), 4u);
    EXPECT_EQ(Pieces[1], std::make_pair(QStringLiteral("　"), PieceAt(0, 0)));
    EXPECT_EQ(Pieces[2].second, PieceAt(0, 1));
    EXPECT_EQ(Pieces[3].second, PieceAt(1, 0));
}

// Codes as the view reads them: where each piece lands, what it draws, where it stops for a wait.
// The view is driven as the message thread drives it: after a wait the rest goes on at once.
TEST_F(MessageTest, CodesMoveThePenAsTheirTableSays) {
    struct Case {
        const char *name;
        std::string text;
        std::vector<std::pair<const char *, QPoint>> pieces; // in cells: (column, line)
        std::vector<int> waits;                              // pieces drawn before each wait
    };
    const Case cases[] = {
        {"br", Euc("あ") + Br + Euc("い"), {{"あ", {0, 0}}, {"い", {0, 1}}}, {}},
        {"br twice leaves an empty line",
         Euc("あ") + Br + Br + Euc("い"),
         {{"あ", {0, 0}}, {"い", {0, 2}}},
         {}},
        {"p at the start", P + Euc("あ"), {{"　", {0, 1}}, {"あ", {1, 1}}}, {}},
        {"w stops the call and the rest goes on on the same line",
         Euc("あ") + W + Euc("い"),
         {{"あ", {0, 0}}, {"い", {1, 0}}},
         {1}},
        {"w at the start and the end",
         W + Euc("あ") + W + W + Euc("い") + W,
         {{"あ", {0, 0}}, {"い", {1, 0}}},
         {0, 1, 1, 2}},
        {"style codes draw nothing",
         Bold + Euc("あ") + Plain + Col + EndCol + Euc("い"),
         {{"あ", {0, 0}}, {"い", {1, 0}}},
         {}},
        {"an unknown code is dropped",
         Euc("あ") + Code(0xF8) + Code(0x41) + Euc("い"),
         {{"あ", {0, 0}}, {"い", {1, 0}}},
         {}},
        {"a lone code byte at the end", Euc("あ") + "\xFF", {{"あ", {0, 0}}}, {}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        View.Clear();
        Pieces.clear();
        std::vector<int> waits;
        std::string rest = View.PutText(test.text);
        while (View.Waiting) {
            EXPECT_FALSE(View.Stopped);
            EXPECT_FALSE(MarkShows()) << "a wait shows no mark";
            waits.push_back(static_cast<int>(Pieces.size()));
            rest = View.PutText(rest);
        }
        EXPECT_EQ(rest, "");
        ASSERT_EQ(Pieces.size(), test.pieces.size());
        for (std::size_t at = 0; at < Pieces.size(); ++at) {
            EXPECT_EQ(Pieces[at].first, QString::fromUtf8(test.pieces[at].first)) << at;
            const QPoint cell = test.pieces[at].second;
            EXPECT_EQ(Pieces[at].second, PieceAt(cell.y(), cell.x())) << at;
        }
        EXPECT_EQ(waits, test.waits);
    }
}

// A paragraph code that fills the page still draws its indent (below the page); the indent is not
// part of the rest.
TEST_F(MessageTest, AParagraphThatFillsThePageKeepsItsIndentOnThatPage) {
    std::string text;
    for (int line = 0; line < Lines() - 1; ++line)
        text += Euc("あ") + Br;
    const std::string rest = View.PutText(text + Euc("い") + P + Euc("う"));
    EXPECT_EQ(rest, Euc("う"));
    EXPECT_TRUE(MarkShows());
    EXPECT_EQ(Pieces.back().first, QStringLiteral("　"));
}

// Magenta from the character after the colour code, white again after its end.
TEST_F(MessageTest, ColourAndBoldChangeTheInkFromTheNextCharacterOn) {
    View.PutText(Euc("あ") + Col + Euc("あ") + EndCol + Euc("あ") + Bold + Euc("あ") + Plain +
                 Euc("あ"));
    const QImage shown = View.Shown();
    EXPECT_EQ(MagentaPixels(shown, CellAt(0, 0)), 0);
    EXPECT_GT(MagentaPixels(shown, CellAt(0, 1)), 20);
    EXPECT_EQ(MagentaPixels(shown, CellAt(0, 2)), 0);
    EXPECT_GT(WhitePixels(shown, CellAt(0, 2)), 20);
    const int plain = PixelsNotOf(shown, CellAt(0, 2), Qt::black);
    EXPECT_GT(PixelsNotOf(shown, CellAt(0, 3), Qt::black), plain + plain / 10);
    EXPECT_EQ(PixelsNotOf(shown, CellAt(0, 4), Qt::black), plain);
}

TEST_F(MessageTest, ColourCarriesOverAPageAndAClear) {
    const std::string rest = View.PutText(Col + Euc("あ") + Pause + Euc("い"));
    View.Clear();
    View.PutText(rest);
    EXPECT_GT(MagentaPixels(View.Shown(), CellAt(0, 1)), 20);
    EXPECT_EQ(View.TextFont.Colour, QColor(Qt::magenta));
}

// Prefixes of half-width katakana and JIS X 0212 are pieces of their own and draw as U+0000; the
// byte after them begins the next piece.
TEST_F(MessageTest, PrefixBytesArePiecesOfTheirOwn) {
    View.PutText(std::string("\x8E\xB1") + "\x8F\xA4\xA2" + "a");
    const QString expected[] = {QString(QChar(0)), QString(QChar(0)), QStringLiteral("あ"),
                                QStringLiteral("a")}; // 0xB1 takes 0x8F along
    ASSERT_EQ(Pieces.size(), 4u);
    for (int at = 0; at < 4; ++at) {
        EXPECT_EQ(Pieces[at].first, expected[at]) << at;
        EXPECT_EQ(Pieces[at].second, QPoint(8 + at * Cell.Width, 8)) << at;
    }
}

TEST_F(MessageTest, SetBackgroundTakesTheBitmapsSizeAndStartsAfresh) {
    View.PutText(Euc("あいう"));
    View.SetBackground(Filled(QSize(300, 100), Qt::blue));
    EXPECT_EQ(View.size(), QSize(300, 100));
    EXPECT_EQ(View.BackBitmap.size(), QSize(300, 100));
    EXPECT_EQ(View.PenX, 8);
    EXPECT_EQ(PixelsNotOf(View.Shown(), View.Shown().rect(), Qt::blue), 0);
    View.PutText(Euc("あ"));
    View.Clear();
    EXPECT_EQ(PixelsNotOf(View.Shown(), View.Shown().rect(), Qt::blue), 0);
}

// A BMP file carries a resolution of its own; the text keeps its size on it.
TEST_F(MessageTest, TheBackgroundsResolutionDoesNotChangeTheText) {
    QImage background = Filled(TMessage::DesignSize, Qt::black);
    background.setDotsPerMeterX(2835); // 72 dots an inch
    background.setDotsPerMeterY(2835);
    View.SetBackground(background);
    View.PutText(Euc("あ"));
    EXPECT_EQ(View.PenX, 8 + Cell.Width);
}

TEST(TMessageStart, StartsWithTheGamesFontAndAPictureOfTheDesignedSize) {
    TMessage view;
    EXPECT_FALSE(view.IsMessage);
    EXPECT_FALSE(view.property("IsMessage").toBool());
    view.setProperty("IsMessage", true);
    EXPECT_TRUE(view.IsMessage);
    EXPECT_EQ(view.TextFont.Font.family(), QStringLiteral("jis-fix"));
    EXPECT_EQ(view.TextFont.Font.pointSize(), 18);
    EXPECT_FALSE(view.TextFont.Font.bold());
    EXPECT_EQ(view.TextFont.Colour, QColor(Qt::white));
    EXPECT_EQ(view.size(), TMessage::DesignSize);
    EXPECT_EQ(view.BackBitmap.size(), TMessage::DesignSize);
}
