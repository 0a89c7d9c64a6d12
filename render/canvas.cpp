#include "canvas.h"

void TCanvas::SetFont(const TTextFont &font) {
    if (font.Font != Font.Font) {
        Cache = nullptr;
        PainterHasFont = false;
    }
    if (font.Colour != Font.Colour)
        PainterHasFont = false;
    Font = font;
}

void TCanvas::End() {
    if (Painter.isActive())
        Painter.end();
}

void TCanvas::TextOut(int x, int y, const QString &text) {
    if (Picture.isNull())
        return;
    if (!Painter.isActive()) {
        Painter.begin(&Picture);
        PainterHasFont = false;
    }
    if (!PainterHasFont) {
        Painter.setFont(Font.Font);
        Painter.setPen(Font.Colour);
        PainterHasFont = true;
    }
    Painter.drawStaticText(QPoint(x, y), LaidOut(text));
}

int TCanvas::TextWidth(const QString &text) {
    TFontCache &cache = Current();
    auto known = cache.Widths.constFind(text);
    if (known == cache.Widths.constEnd())
        known = cache.Widths.insert(text, cache.Metrics.horizontalAdvance(text));
    return *known;
}

int TCanvas::TextHeight() { return Current().Metrics.height(); }

TCanvas::TFontCache &TCanvas::Current() {
    if (Cache)
        return *Cache;
    // Every picture of the views has the resolution of a new picture (TPictureControl::Drawable),
    // so one measured on a new picture serves them all, before the first picture too.
    static const QImage reference(1, 1, QImage::Format_RGB32);
    std::shared_ptr<TFontCache> &cache = Caches[Font.Font];
    if (!cache)
        cache = std::make_shared<TFontCache>(QFontMetrics(Font.Font, &reference));
    Cache = cache.get();
    return *Cache;
}

const QStaticText &TCanvas::LaidOut(const QString &text) {
    TFontCache &cache = Current();
    auto known = cache.Texts.constFind(text);
    if (known == cache.Texts.constEnd()) {
        QStaticText laidOut(text);
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.prepare(QTransform(), Font.Font);
        known = cache.Texts.insert(text, laidOut);
    }
    return *known;
}
