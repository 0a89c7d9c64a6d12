/*
 * Measures and draws text pieces for the views, remembering the work for each font. Each font gets
 * one TFontCache, found through Caches and held by a shared pointer so its address survives
 * rehashing; Cache points at the current Font's cache and is cleared when the font changes. Widths
 * and laid-out static texts are remembered per piece. The painter on the picture opens at the
 * first TextOut and gets its font and pen only after a change.
 */
#include "canvas.h"

namespace {

// Every picture of the views has the resolution of a new picture (TPictureControl::Drawable),
// so fonts measured on a new picture measure right on all of them, before the first too.
const QImage &ReferencePicture() {
    static const QImage reference(1, 1, QImage::Format_RGB32);
    return reference;
}

} // namespace

TCanvas::TFontCache::TFontCache(const QFont &font)
    : Font(font), Metrics(font, &ReferencePicture()) {}

template <typename T>
template <typename Make>
const T &TCanvas::TMemo<T>::Get(const QString &text, Make make) {
    // One character is keyed by its UTF-16 code; longer pieces are compared one by one in the
    // short list.
    if (text.size() == 1) {
        auto known = Characters.constFind(text.front().unicode());
        if (known == Characters.constEnd())
            known = Characters.insert(text.front().unicode(), make());
        return *known;
    }
    for (const auto &[kept, value] : Texts)
        if (kept == text) return value;
    Texts.emplace_back(text, make());
    return Texts.back().second;
}

void TCanvas::SetFont(const TTextFont &font) {
    // A new font drops the cached pointer, so Current looks it up again; a colour change only
    // needs the pen reset.
    if (font.Font != Font.Font) {
        Cache = nullptr;
        PainterHasFont = false;
    }
    if (font.Colour != Font.Colour) PainterHasFont = false;
    Font = font;
}

void TCanvas::End() {
    if (Painter.isActive()) Painter.end();
}

void TCanvas::TextOut(int x, int y, const QString &text) {
    if (!Picture || Picture->isNull()) return;
    if (!Painter.isActive()) {
        // begin resets the painter's state, so font and pen must be set again.
        Painter.begin(Picture);
        PainterHasFont = false;
    }
    if (!PainterHasFont) {
        Painter.setFont(Font.Font);
        Painter.setPen(Font.Colour);
        PainterHasFont = true;
    }
    Painter.drawStaticText(QPoint(x, y), LaidOut(Current(), text));
}

void TCanvas::Paint(QPainter &painter, QPoint topLeft, const QString &text, const TTextFont &font) {
    if (painter.font() != font.Font) painter.setFont(font.Font);
    if (painter.pen().color() != font.Colour) painter.setPen(font.Colour);
    painter.drawStaticText(topLeft, LaidOut(CacheOf(font.Font), text));
}

int TCanvas::TextWidth(const QString &text) {
    TFontCache &cache = Current();
    return cache.Widths.Get(text, [&] { return cache.Metrics.horizontalAdvance(text); });
}

int TCanvas::TextHeight() {
    return Current().Metrics.height();
}

TCanvas::TFontCache &TCanvas::Current() {
    if (!Cache) Cache = &CacheOf(Font.Font);
    return *Cache;
}

TCanvas::TFontCache &TCanvas::CacheOf(const QFont &font) {
    std::shared_ptr<TFontCache> &cache = Caches[font];
    if (!cache) cache = std::make_shared<TFontCache>(font);
    return *cache;
}

const QStaticText &TCanvas::LaidOut(TFontCache &cache, const QString &text) {
    return cache.LaidOut.Get(text, [&] {
        QStaticText laidOut(text);
        laidOut.setTextFormat(Qt::PlainText);
        // Prepared once, so each later draw only paints glyphs.
        laidOut.prepare(QTransform(), cache.Font);
        return laidOut;
    });
}
