#include "letterpad.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cstring>

namespace {

const QString TwoSquares = QStringLiteral("■■");

// The character after the line end, as the pad compares it with KinsokuChars: a byte in 0xA1 to
// 0xFE starts two bytes, any other byte is one.
std::string_view NextCharacter(std::string_view text) {
    const unsigned char first = Byte(text, 0);
    if (first < 0xA1 || first > 0xFE)
        return text.substr(0, 1);
    if (text.size() < 2)
        return {}; // runs past the end, so it matches nothing
    return text.substr(0, 2);
}

} // namespace

TLetterpad::TLetterpad(QWidget *parent)
    : TPictureControl(parent), TextFont(MakeTextFont("jis-fixed", 14, QColor(Qt::black))),
      Canvas(Picture) {
    RegisterFontSubstitutions();
    Canvas.SetFont(TextFont);
    ShowSize(QSize(0, 0));
}

void TLetterpad::SetPaper(const QImage &bitmap) {
    Canvas.End();
    const QImage header = Drawable(bitmap);
    if (header.width() == Picture.width() && header.height() <= Picture.height()) {
        // The room the last letter grew stays for the next one: the pad writes letter after
        // letter, and a long one would otherwise be grown again step by step each time.
        LetterHeight = 0;
        Grow(header.height());
        Paste(header, 0);
    } else {
        Picture = header;
        LetterHeight = Picture.height();
    }
    Canvas.SetFont(TextFont);
    ShowSize(Picture.size());
    PenY = LetterHeight - Canvas.TextHeight() - FirstLineRise;
}

void TLetterpad::AddSheet(const QImage &bitmap) {
    const int top = LetterHeight;
    Grow(bitmap.height());
    Paste(bitmap, top);
    ShowSize(QSize(Picture.width(), LetterHeight));
    PenY += bitmap.height();
}

void TLetterpad::Paste(const QImage &bitmap, int top) {
    if (Picture.isNull() || bitmap.isNull())
        return;
    Canvas.End();
    QPainter painter(&Picture);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, top, bitmap.convertToFormat(QImage::Format_RGB32));
}

void TLetterpad::WriteText(std::string_view text) {
    NewLine();
    while (!text.empty()) {
        const std::string_view piece = CutPiece(text);
        if (Byte(piece, 0) != DisplayCode::Lead) {
            DrawPiece(piece);
        } else if (!text.empty()) {
            const unsigned char command = Byte(text, 0);
            text.remove_prefix(1);
            Command(command);
        } // a lone code byte at the very end is ignored
        LineEnd(text);
    }
    Canvas.End();
    update();
}

void TLetterpad::Command(unsigned char command) {
    switch (command) {
    case DisplayCode::LineBreak:
        NewLine();
        break;
    case DisplayCode::Paragraph:
        NewLine();
        DrawPiece(IndentSpace);
        break;
    case DisplayCode::BoldOn:
        TextFont.Font.setBold(true);
        break;
    case DisplayCode::BoldOff:
        TextFont.Font.setBold(false);
        break;
    case DisplayCode::ColourOn:
        TextFont.Colour = QColor(Qt::magenta);
        break;
    case DisplayCode::ColourOff:
        TextFont.Colour = QColor(Qt::black);
        break;
    default: // the waits mean nothing on paper
        break;
    }
}

void TLetterpad::DrawPiece(std::string_view piece) {
    const QString text = Converter.Convert(piece);
    Canvas.SetFont(TextFont);
    Canvas.TextOut(PenX, PenY, text);
    const int width = Canvas.TextWidth(text);
    if (PieceDrawn)
        PieceDrawn(text, QRect(PenX, PenY, width, Canvas.TextHeight()));
    PenX += width;
}

void TLetterpad::LineEnd(std::string_view text) {
    if (PenX <= RightLimit())
        return;
    if (text.empty() || !IsKinsoku(NextCharacter(text)))
        NewLine();
}

// Appends one ruled strip, as tall as the font plus the gap, and moves the pen onto it.
void TLetterpad::NewLine() {
    const int stripHeight = Canvas.TextHeight() + StripGap;
    const int top = LetterHeight;
    Grow(stripHeight);
    DrawRule(top, stripHeight);
    ShowSize(QSize(Picture.width(), LetterHeight));
    PenY += stripHeight;
    PenX = Margin;
}

void TLetterpad::DrawRule(int stripTop, int stripHeight) {
    if (Picture.isNull())
        return;
    Canvas.End();
    QPainter painter(&Picture);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setClipRect(0, stripTop, Picture.width(), stripHeight);
    painter.setPen(QPen(BorderLine, RuleWidth, Qt::SolidLine, Qt::FlatCap));
    const int y = stripTop + stripHeight - RuleRise;
    painter.drawLine(RuleInset, y, Picture.width() - RuleInset, y);
}

void TLetterpad::Grow(int rows) {
    const int needed = LetterHeight + rows;
    if (Picture.isNull() || rows <= 0) {
        LetterHeight = std::max(LetterHeight, needed);
        return;
    }
    Canvas.End();
    if (needed > Picture.height()) {
        QImage larger(Picture.width(), std::max(needed, Picture.height() * 2),
                      QImage::Format_RGB32);
        for (int row = 0; row < LetterHeight; ++row)
            std::memcpy(larger.scanLine(row), Picture.constScanLine(row), Picture.bytesPerLine());
        Picture = larger;
    }
    for (int row = LetterHeight; row < needed; ++row)
        std::fill_n(reinterpret_cast<QRgb *>(Picture.scanLine(row)), Picture.width(),
                    QColor(Qt::white).rgb());
    LetterHeight = needed;
}

int TLetterpad::RightLimit() { return Picture.width() - Canvas.TextWidth(TwoSquares); }
