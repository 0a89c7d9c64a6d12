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
#include <variant>
#include <vector>

// The letter pad: a letter on ruled paper, a header picture at the top, the body written line by
// line on ruled strips appended below, and a footer picture at the end. It breaks lines as the
// message view does, but has no pages: the pad grows downwards for as long as the letter runs.
// As on the view, a full line or the end of a text ends its line only once something is written
// after it, so no ruled line is left empty that nobody meant to leave empty.
//
// The letter is kept as the steps that drew it (pictures pasted, strips ruled, pieces written)
// and drawn from them where it is shown. A long letter as one bitmap would be tens of megabytes,
// and every strip would cost a pass over fresh memory; a step costs the same however long the
// letter is, and the pixels shown are the ones the steps draw in order.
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
    int PenY = 0; // after SetPaper, placed on the paper when the pad is first written on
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
    // The line is ended: what is written next begins a new ruled line. A "br" or "p" right after
    // it ends the line once. Every text ends its line so: a full line, the end of a text and
    // DisplayCode::LetterLine alike.
    bool LineEndDue = false;
    // Appends the picture below the letter, at the left edge, at its own size.
    void AddSheet(const QImage &bitmap);

    static bool IsKinsoku(std::string_view piece) { return IsKinsokuPiece(piece); }

protected:
    QImage Render(QRect area) const override;

private:
    // A picture pasted with its top-left corner at (0, Top), at its own size.
    struct TSheet {
        QImage Bitmap;
        int Top;
    };
    // A white strip across the pad with its ruled line.
    struct TStrip {
        int Top;
        int Height;
        QColor Rule;
    };
    // A piece of text drawn in a font, and the cell it takes.
    struct TWriting {
        QString Text;
        QRect Cell;
        TTextFont Font;
    };
    using TStep = std::variant<TSheet, TStrip, TWriting>;

    std::vector<TStep> Steps;
    int PadWidth = 0;
    int LetterHeight = 0;
    bool PenPlaced = true; // false from SetPaper until the pen is placed on the paper
    mutable TCanvas Canvas; // measures the pad's font; draws the writing where it is shown

    void Command(unsigned char command);
    void DrawPiece(std::string_view piece);
    void LineEnd(std::string_view text);
    void TakeLineEnd();
    void NewLine();
    void PlacePen();
    void Append(TStep step, int height);
    int RightLimit();

    void Draw(QPainter &painter, const TSheet &sheet) const;
    void Draw(QPainter &painter, const TStrip &strip) const;
    void Draw(QPainter &painter, const TWriting &writing) const;
    QRect Bounds(const TStep &step) const;
};
