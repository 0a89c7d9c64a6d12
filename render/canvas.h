#pragma once

#include "fonts.h"

#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QString>

#include <optional>

// A view's drawing surface on its picture: it draws text pieces and measures text in the font
// it was last given, as both views define their layout. The painter opens at the first piece and
// stays open until End, so a piece costs a glyph draw rather than a painter's set-up.
class TCanvas {
public:
    explicit TCanvas(QImage &picture) : Picture(picture) {}
    TCanvas(const TCanvas &) = delete;
    TCanvas &operator=(const TCanvas &) = delete;

    // Gives the canvas a font; measurements and drawing use it from now on.
    void SetFont(const TTextFont &font);
    // Closes the painter: before the picture is replaced or grown, and when a view has written.
    void End();

    // Draws the text with its top-left corner at (x, y), leaving the background behind it.
    void TextOut(int x, int y, const QString &text);
    int TextWidth(const QString &text);
    // The height of a line of text: the font's ascent and descent, the same for any text.
    int TextHeight();

private:
    QImage &Picture;
    TTextFont Font;
    QPainter Painter;
    std::optional<QFontMetrics> Metrics;
    QHash<char16_t, int> Widths; // of single characters in Font, which views measure all the time

    const QFontMetrics &FontMetrics();
    void ApplyFont();
};
