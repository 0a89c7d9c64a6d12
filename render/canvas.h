#pragma once

#include "fonts.h"

#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <QString>

#include <memory>

// A view's drawing surface on its picture: it draws text pieces and measures text in the font
// it was last given, as both views define their layout.
//
// The views draw one character at a time, so a piece must cost little: the painter stays open
// from the first piece until End, and each font keeps the widths and laid-out glyphs of the
// pieces drawn in it, so a character is laid out once and then only has its glyph painted.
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
    struct TFontCache {
        explicit TFontCache(const QFontMetrics &metrics) : Metrics(metrics) {}
        QFontMetrics Metrics;
        QHash<QString, int> Widths;
        QHash<QString, QStaticText> Texts;
    };

    QImage &Picture;
    TTextFont Font;
    QPainter Painter;
    bool PainterHasFont = false;
    QHash<QFont, std::shared_ptr<TFontCache>> Caches;
    TFontCache *Cache = nullptr;

    TFontCache &Current();
    const QStaticText &LaidOut(const QString &text);
};
