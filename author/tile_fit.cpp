/*
 * Counts the lines a phrase wraps to on a palette tile. The phrase is converted with
 * TE2Uni::ConvertDirect and laid out centred and word-wrapped in the tile's width and font. The
 * height is then divided by the line spacing: 34 pixels at 17 per line gives 2, and the result is
 * at least 1.
 */
#include "tile_fit.h"

#include "euc2uni.h"
#include "fonts.h"

#include <QFontMetrics>
#include <QGuiApplication>

#include <cmath>

int TTileFit::LinesOf(const std::string &phrase) {
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) return 0;
    RegisterFontSubstitutions();
    const QFontMetrics metrics(PixelFont(TileLabelFamily, TileLabelPixels));
    const QRect bounds =
        metrics.boundingRect(QRect(0, 0, TileLabelWidth, 1 << 20), Qt::AlignCenter | Qt::TextWordWrap,
                             TE2Uni::ConvertDirect(phrase));
    return std::max(1, int(std::lround(double(bounds.height()) / metrics.lineSpacing())));
}
