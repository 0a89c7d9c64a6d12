#pragma once

#include "fonts.h"

#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QStaticText>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

// Where a view measures and draws its text: it measures in the font it was last given, as both
// views define their layout, and draws text pieces on the view's picture or on a painter.
//
// The views draw one character at a time, so a piece must cost little: each font keeps the
// widths and laid-out glyphs of the pieces drawn in it, so a character is laid out once and then
// only has its glyph painted; and the painter on the picture stays open until End.
class TCanvas {
public:
    // The picture to draw on, or none for a view that draws through painters of its own.
    explicit TCanvas(QImage *picture = nullptr) : Picture(picture) {}
    TCanvas(const TCanvas &) = delete;
    TCanvas &operator=(const TCanvas &) = delete;

    // Gives the canvas a font; measurements and drawing use it from now on.
    void SetFont(const TTextFont &font);
    // Closes the painter: before the picture is replaced, and when a view has written.
    void End();

    // Draws the text on the picture with its top-left corner at (x, y), leaving the background.
    void TextOut(int x, int y, const QString &text);
    // Draws the text in the font with its top-left corner at the point.
    void Paint(QPainter &painter, QPoint topLeft, const QString &text, const TTextFont &font);
    int TextWidth(const QString &text);
    // The height of a line of text: the font's ascent and descent, the same for any text.
    int TextHeight();

private:
    // What one font knows of the texts measured and drawn in it. Nearly all are single
    // characters, kept by their code; the few longer ones ("■■") are kept in a short list.
    template <typename T> struct TMemo {
        QHash<char16_t, T> Characters;
        std::vector<std::pair<QString, T>> Texts;
        template <typename Make> const T &Get(const QString &text, Make make);
    };
    struct TFontCache {
        explicit TFontCache(const QFont &font);
        QFont Font;
        QFontMetrics Metrics;
        TMemo<int> Widths;
        TMemo<QStaticText> LaidOut;
    };

    QImage *Picture;
    TTextFont Font;
    QPainter Painter;
    bool PainterHasFont = false;
    QHash<QFont, std::shared_ptr<TFontCache>> Caches;
    TFontCache *Cache = nullptr; // the one of Font

    TFontCache &Current();
    TFontCache &CacheOf(const QFont &font);
    static const QStaticText &LaidOut(TFontCache &cache, const QString &text);
};
