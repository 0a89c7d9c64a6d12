#pragma once

#include "canvas.h"
#include "euc2uni.h"
#include "fonts.h"
#include "message.h"
#include "picture.h"
#include "pieces.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <string_view>

// The letter pad: a letter on ruled paper, a header picture at the top, the body written line by
// line on ruled strips appended below, and a footer picture at the end. It breaks lines as the
// message view does, but has no pages: the pad grows downwards for as long as the letter runs.
//
// The picture keeps spare rows below the letter, doubling when it runs out, so that appending a
// strip copies the letter only now and then rather than every time; the control shows the
// letter's rows alone.
class TLetterpad : public TPictureControl {
    Q_OBJECT
    Q_PROPERTY(QColor BorderLine MEMBER BorderLine)

public:
    static constexpr int Margin = 8;
    static constexpr int StripGap = 12;     // strip height over the height of the font
    static constexpr int FirstLineRise = 4; // how far above the header's bottom the pen starts
    static constexpr int RuleWidth = 2;
    static constexpr int RuleInset = 6; // from either side of the strip
    static constexpr int RuleRise = 3;  // from the bottom of the strip
    static constexpr const auto &KinsokuChars = TMessage::KinsokuChars;

    explicit TLetterpad(QWidget *parent = nullptr);

    int PenX = 0;
    int PenY = 0;
    TE2Uni Converter;
    TTextFont TextFont;
    QColor BorderLine = QColor(Qt::black);

    // Told of every piece as it is drawn, with the cell it takes in the picture; empty in the
    // game, where nothing needs to know.
    std::function<void(const QString &piece, QRect cell)> PieceDrawn;

    // Starts a new letter with the header picture as its only content.
    void SetPaper(const QImage &bitmap);
    // Writes all of the text, starting on a new ruled line.
    void WriteText(std::string_view text);
    // Appends the picture below the letter, at the left edge, at its own size.
    void AddSheet(const QImage &bitmap);

    static bool IsKinsoku(std::string_view piece) { return IsKinsokuPiece(piece); }

private:
    int LetterHeight = 0; // rows of Picture that hold the letter
    TCanvas Canvas;

    void Command(unsigned char command);
    void DrawPiece(std::string_view piece);
    void LineEnd(std::string_view text);
    void NewLine();
    void DrawRule(int stripTop, int stripHeight);
    // Copies the bitmap into the picture, its top-left corner at (0, top), at its own size.
    void Paste(const QImage &bitmap, int top);
    // Adds blank white rows under the letter, making room in amortised steps.
    void Grow(int rows);
    int RightLimit();
};
