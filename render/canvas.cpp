#include "canvas.h"

void TCanvas::SetFont(const TTextFont &font) {
    if (font.Font != Font.Font) {
        Metrics.reset();
        Widths.clear();
    }
    Font = font;
    if (Painter.isActive())
        ApplyFont();
}

void TCanvas::End() {
    if (Painter.isActive())
        Painter.end();
}

void TCanvas::ApplyFont() {
    Painter.setFont(Font.Font);
    Painter.setPen(Font.Colour);
}

void TCanvas::TextOut(int x, int y, const QString &text) {
    if (Picture.isNull())
        return;
    if (!Painter.isActive()) {
        Painter.begin(&Picture);
        ApplyFont();
    }
    Painter.drawText(QPoint(x, y + FontMetrics().ascent()), text);
}

int TCanvas::TextWidth(const QString &text) {
    if (text.size() != 1)
        return FontMetrics().horizontalAdvance(text);
    const char16_t unit = text.front().unicode();
    auto known = Widths.constFind(unit);
    if (known == Widths.constEnd())
        known = Widths.insert(unit, FontMetrics().horizontalAdvance(text));
    return *known;
}

int TCanvas::TextHeight() { return FontMetrics().height(); }

const QFontMetrics &TCanvas::FontMetrics() {
    // A picture not yet made has no resolution of its own; the screen's is the one pictures get.
    if (!Metrics && Picture.isNull())
        Metrics.emplace(Font.Font);
    else if (!Metrics)
        Metrics.emplace(Font.Font, &Picture);
    return *Metrics;
}
