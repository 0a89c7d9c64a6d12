// Line breaking, which the message view and the letter pad share: the same cases and the same
// properties on generated text, for both.

#include "letterpad.h"
#include "message.h"

#include "euc.h"
#include "pixels.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

const std::string Code(unsigned char command) {
    return std::string("\xFF") + char(command);
}

struct TDrawn {
    QString Text;
    QRect Cell;
    int Page;
};

// One of the two views with a recorder of what it draws. The message view is driven as its
// caller drives it: after a page wait the view is cleared and given the rest.
class TLineView {
public:
    explicit TLineView(bool letterpad) : Letterpad(letterpad) {
        const auto record = [this](const QString &piece, QRect cell) {
            Pieces.push_back({piece, cell, Page});
        };
        if (Letterpad) {
            Pad = std::make_unique<TLetterpad>();
            Pad->SetPaper(Filled(QSize(585, 40), Qt::white));
            Pad->PieceDrawn = record;
        } else {
            Message = std::make_unique<TMessage>();
            Message->SetBackground(Filled(TMessage::DesignSize, Qt::black));
            Message->PieceDrawn = record;
        }
    }

    void Write(const std::string &text) {
        if (Letterpad) return Pad->WriteText(text);
        std::string rest = Message->PutText(text);
        while (!rest.empty() || Message->Waiting) {
            // After a wait the page goes on; after a page wait the next page begins.
            if (!Message->Waiting) {
                Message->Clear();
                ++Page;
            }
            rest = Message->PutText(rest);
        }
    }

    TCell Cell() const { return CellOf(Letterpad ? Pad->TextFont.Font : Message->TextFont.Font); }
    int Width() const { return Letterpad ? Pad->width() : Message->width(); }
    int RightLimit() const { return Width() - 2 * Cell().Width; }
    int PerLine() const { return (Width() - 2 * Cell().Width - 8) / Cell().Width + 1; }
    int Pitch() const { return Cell().Height + (Letterpad ? 12 : 8); }
    int FirstTop() const { return Letterpad ? 40 + 8 : 8; }

    const bool Letterpad;
    std::vector<TDrawn> Pieces;

private:
    std::unique_ptr<TMessage> Message;
    std::unique_ptr<TLetterpad> Pad;
    int Page = 0;
};

bool IsKinsokuText(const QString &text) {
    static const QString all = QStringLiteral("ぁぃぅぇえっゃゅょー、。");
    return text.size() == 1 && all.contains(text);
}

class LineBreakTest : public testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Views, LineBreakTest, testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Letterpad" : "Message"; });

} // namespace

// A line full of "あ", then the tail: where the tail's characters land, as (line, column) in
// full-width cells; a column past the line's last one hangs beyond the right limit.
TEST_P(LineBreakTest, WhatFollowsAFullLineHangsOrStartsTheNext) {
    struct Case {
        const char *name;
        std::string tail;
        std::vector<std::pair<std::u16string, QPoint>> expected; // (text, (column, line))
    };
    const int end = TLineView(GetParam()).PerLine(); // the first column past a full line
    const Case cases[] = {
        {"a full stop hangs", Euc("。い"), {{u"。", {end, 0}}, {u"い", {0, 1}}}},
        {"a small ょ hangs", Euc("ょう"), {{u"ょ", {end, 0}}, {u"う", {0, 1}}}},
        {"a run of them hangs",
         Euc("っ。ーい"),
         {{u"っ", {end, 0}}, {u"。", {end + 1, 0}}, {u"ー", {end + 2, 0}}, {u"い", {0, 1}}}},
        {"the full-size え hangs", Euc("え"), {{u"え", {end, 0}}}},
        {"the small ぉ does not", Euc("ぉ"), {{u"ぉ", {0, 1}}}},
        {"an ASCII letter starts the next line", Euc("A"), {{u"A", {0, 1}}}},
        {"a kanji starts the next line", Euc("漢"), {{u"漢", {0, 1}}}},
        {"a code is not a line-start character", Code(0xF6) + Euc("。"), {{u"。", {0, 1}}}},
        {"a look-ahead past the end matches nothing", "\xA4", {{std::u16string(1, 0), {0, 1}}}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        TLineView view(GetParam());
        std::string line;
        for (int column = 0; column < end; ++column)
            line += Euc("あ");
        view.Write(line + test.tail);
        ASSERT_GE(view.Pieces.size(), end + test.expected.size());
        for (std::size_t at = 0; at < test.expected.size(); ++at) {
            const TDrawn &drawn = view.Pieces[end + at];
            const QPoint cell = test.expected[at].second;
            EXPECT_EQ(drawn.Text.toStdU16String(), test.expected[at].first) << at;
            EXPECT_EQ(drawn.Cell.topLeft(), QPoint(8 + cell.x() * view.Cell().Width,
                                                   view.FirstTop() + cell.y() * view.Pitch()))
                << at;
        }
        EXPECT_GT(view.Pieces[end - 1].Cell.left(), view.RightLimit() - view.Cell().Width);
    }
}

// The message view reads the two bytes behind a 0x8F prefix as the next character, the pad
// reads 0x8F as one byte: only the view lets the prefix and a full stop behind it hang.
TEST_P(LineBreakTest, APrefixBeforeALineStartCharacter) {
    TLineView view(GetParam());
    std::string line;
    for (int column = 0; column < view.PerLine(); ++column)
        line += Euc("あ");
    view.Write(line + "\x8F" + Euc("。"));
    ASSERT_EQ(view.Pieces.size(), static_cast<std::size_t>(view.PerLine() + 2));
    const int fullStopLine = view.Pieces.back().Cell.top() > view.FirstTop() ? 1 : 0;
    EXPECT_EQ(fullStopLine, GetParam() ? 1 : 0);
}

namespace {

// Generated text: many line-start characters, ASCII of half width, kanji, and display codes,
// but never a code right before a line-start character (there the code, not the character, is
// what the line end looks at).
struct TGenerated {
    std::string Text;
    QString Expected; // every character that must be drawn, in order
};

TGenerated Generate(std::mt19937 &random, bool letterpad) {
    static const std::vector<std::string> kinsoku = {"ぁ", "ぃ", "ぅ", "ぇ", "え", "っ",
                                                     "ゃ", "ゅ", "ょ", "ー", "、", "。"};
    static const std::vector<std::string> others = {"あ", "か", "の", "を", "ん", "ア", "カ", "漢",
                                                    "字", "手", "紙", "雨", "「", "」", "！", "？",
                                                    "ぉ", "A",  "b",  "7",  " ",  ".",  "x",  "W"};
    static const std::vector<std::pair<unsigned char, const char *>> codes = {
        {0xF0, ""}, {0xF1, "　"}, {0xF2, ""}, {0xF3, "　"},
        {0xF4, ""}, {0xF5, ""},   {0xF6, ""}, {0xF7, ""}};
    TGenerated generated;
    const int length = static_cast<int>(random() % 300);
    bool afterCode = false;
    for (int at = 0; at < length; ++at) {
        const unsigned roll = random() % 100;
        if (roll < 6) {
            const auto &[command, drawn] = codes[random() % codes.size()];
            generated.Text += Code(command);
            // The pad draws no indent for a pause; the view begins the next page with one.
            if (!(letterpad && command == 0xF3)) generated.Expected += QString::fromUtf8(drawn);
            afterCode = true;
            continue;
        }
        const auto &pool = roll < 40 && !afterCode ? kinsoku : others;
        const std::string &character = pool[random() % pool.size()];
        generated.Text += Euc(character);
        generated.Expected += QString::fromUtf8(character.c_str());
        afterCode = false;
    }
    return generated;
}

} // namespace

// No line is wider than the right limit but for hanging line-start characters; every character
// is drawn once and in order; no line that began by wrapping starts with a line-start character.
TEST_P(LineBreakTest, GeneratedTextBreaksOnlyWhereAllowed) {
    std::mt19937 random(1234);
    for (int round = 0; round < 150; ++round) {
        const TGenerated generated = Generate(random, GetParam());
        SCOPED_TRACE(Readable(generated.Text));
        TLineView view(GetParam());
        view.Write(generated.Text);

        QString drawn;
        for (const TDrawn &piece : view.Pieces) {
            drawn += piece.Text;
            if (piece.Cell.left() > view.RightLimit()) {
                ASSERT_TRUE(IsKinsokuText(piece.Text)) << piece.Text.toStdString();
            }
        }
        ASSERT_EQ(drawn, generated.Expected);

        for (std::size_t at = 1; at < view.Pieces.size(); ++at) {
            const TDrawn &previous = view.Pieces[at - 1];
            const TDrawn &current = view.Pieces[at];
            const bool nextLine = current.Page == previous.Page &&
                                  current.Cell.top() == previous.Cell.top() + view.Pitch();
            const bool nextPage =
                current.Page == previous.Page + 1 && current.Cell.top() == view.FirstTop();
            const bool wrapped = previous.Cell.right() + 1 > view.RightLimit();
            if ((nextLine || nextPage) && wrapped) {
                ASSERT_FALSE(IsKinsokuText(current.Text))
                    << "line " << current.Cell.top() << " page " << current.Page;
            }
        }
    }
}
