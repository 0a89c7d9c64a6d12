#include "letterpad.h"

#include <QPainter>

namespace {

const QString TwoSquares = QStringLiteral("■■");

// The character after the line end, as the pad compares it with KinsokuChars: a byte in 0xA1 to
// 0xFE starts two bytes, any other byte is one.
std::string_view NextCharacter(std::string_view text) {
    const unsigned char first = Byte(text, 0);
    if (first < 0xA1 || first > 0xFE) return text.substr(0, 1);
    if (text.size() < 2) return {}; // runs past the end, so it matches nothing
    return text.substr(0, 2);
}

} // namespace

TLetterpad::TLetterpad(QWidget *parent)
    : TPictureControl(parent), TextFont(MakeTextFont("jis-fixed", 14, QColor(Qt::black))) {
    RegisterFontSubstitutions();
    Canvas.SetFont(TextFont);
    ShowSize(QSize(0, 0));
}

void TLetterpad::SetPaper(const QImage &bitmap) {
    Steps.clear();
    PadWidth = bitmap.width();
    LetterHeight = 0;
    Append(TSheet{Drawable(bitmap), 0}, bitmap.height());
    LineEndDue = false;
    Canvas.SetFont(TextFont);
    PenPlaced = false;
}

// The pen starts above the paper's bottom by the font's height. Placed when the pad is first
// written on, before anything lengthens the letter, in the font the paper was given with (nothing
// sets the canvas's font in between): measuring loads the font, and the pads closed at start-up
// are not written on before the first frame.
void TLetterpad::PlacePen() {
    if (PenPlaced) return;
    PenPlaced = true;
    PenY = LetterHeight - Canvas.TextHeight() - FirstLineRise;
}

void TLetterpad::AddSheet(const QImage &bitmap) {
    PlacePen();
    Append(TSheet{Drawable(bitmap), LetterHeight}, bitmap.height());
    PenY += bitmap.height();
}

// Each text begins on a line of its own: the line it starts is one whose end is due, so a "br"
// or "p" at its start ends the line before it once, as it would after a full line.
void TLetterpad::WriteText(std::string_view text) {
    LineEndDue = true;
    while (!text.empty()) {
        const std::string_view piece = CutPiece(text);
        if (Byte(piece, 0) != DisplayCode::Lead) {
            TakeLineEnd();
            DrawPiece(piece);
        } else if (!text.empty()) {
            const unsigned char command = Byte(text, 0);
            text.remove_prefix(1);
            Command(command);
        } // a lone code byte at the very end is ignored
        LineEnd(text);
    }
}

void TLetterpad::Command(unsigned char command) {
    if (TextFont.ApplyStyleCode(command, QColor(Qt::black))) return;
    switch (command) {
    case DisplayCode::LineBreak:
        LineEndDue = false;
        NewLine();
        break;
    case DisplayCode::Paragraph:
        LineEndDue = false;
        NewLine();
        DrawPiece(IndentSpace);
        break;
    case DisplayCode::LetterLine:
        LineEndDue = true;
        break;
    default: // the waits mean nothing on paper
        break;
    }
}

void TLetterpad::DrawPiece(std::string_view piece) {
    PlacePen();
    const QString text = Converter.Convert(piece);
    Canvas.SetFont(TextFont);
    const QRect cell(PenX, PenY, Canvas.TextWidth(text), Canvas.TextHeight());
    Steps.push_back(TWriting{text, cell, TextFont});
    update(cell);
    if (PieceDrawn) PieceDrawn(text, cell);
    PenX += cell.width();
}

void TLetterpad::LineEnd(std::string_view text) {
    if (PenX <= RightLimit()) return;
    if (text.empty() || !IsKinsoku(NextCharacter(text))) LineEndDue = true;
}

void TLetterpad::TakeLineEnd() {
    if (!LineEndDue) return;
    LineEndDue = false;
    NewLine();
}

// Appends one ruled strip, as tall as the font plus the gap, and moves the pen onto it.
void TLetterpad::NewLine() {
    PlacePen();
    const int stripHeight = Canvas.TextHeight() + StripGap;
    Append(TStrip{LetterHeight, stripHeight, BorderLine}, stripHeight);
    PenY += stripHeight;
    PenX = Margin;
}

// Adds a step that lengthens the letter by the height, and shows the longer letter.
void TLetterpad::Append(TStep step, int height) {
    Steps.push_back(std::move(step));
    LetterHeight += height;
    ShowSize(QSize(PadWidth, LetterHeight));
}

int TLetterpad::RightLimit() {
    return PadWidth - Canvas.TextWidth(TwoSquares);
}

// Draws, in order, the steps that reach into the area; what a later step draws covers what an
// earlier one drew there, as on a single bitmap. Rows no step covers are white.
QImage TLetterpad::Render(QRect area) const {
    QImage picture(area.size(), QImage::Format_RGB32);
    if (picture.isNull()) return picture;
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.translate(-area.topLeft());
    painter.setClipRect(area);
    for (const TStep &step : Steps) {
        if (Bounds(step).intersects(area))
            std::visit([&](const auto &drawn) { Draw(painter, drawn); }, step);
    }
    return picture;
}

void TLetterpad::Draw(QPainter &painter, const TSheet &sheet) const {
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, sheet.Top, sheet.Bitmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// The ruled line, RuleWidth pixels along y = strip − RuleRise, covers the rows just above and at
// that y, from RuleInset to the width less RuleInset, as a solid pen draws it.
void TLetterpad::Draw(QPainter &painter, const TStrip &strip) const {
    painter.fillRect(QRect(0, strip.Top, PadWidth, strip.Height), Qt::white);
    const int bottom = strip.Top + strip.Height - RuleRise;
    const QRect rule(RuleInset, bottom - RuleWidth + 1, PadWidth - 2 * RuleInset, RuleWidth);
    painter.fillRect(rule & QRect(0, strip.Top, PadWidth, strip.Height), strip.Rule);
}

void TLetterpad::Draw(QPainter &painter, const TWriting &writing) const {
    Canvas.Paint(painter, writing.Cell.topLeft(), writing.Text, writing.Font);
}

// Where a step may leave pixels. A glyph may reach beyond its cell (a bold stroke, a tall
// fallback glyph), so writing counts a cell's height around it.
QRect TLetterpad::Bounds(const TStep &step) const {
    if (const auto *sheet = std::get_if<TSheet>(&step))
        return QRect(QPoint(0, sheet->Top), sheet->Bitmap.size());
    if (const auto *strip = std::get_if<TStrip>(&step))
        return QRect(0, strip->Top, PadWidth, strip->Height);
    const QRect cell = std::get<TWriting>(step).Cell;
    return cell.adjusted(-cell.height(), -cell.height(), cell.height(), cell.height());
}
