/*
 * Counts the pixels in a rectangle of a picture that pass a colour test, measures a font's
 * full-width cell and makes plain filled pictures. Each counting function passes its own per-pixel
 * test to Count. The exact tests compare colours without alpha, while the magenta, white and dark
 * tests use loose thresholds so that antialiased ink still counts.
 */
#include "pixels.h"

#include <QFontMetrics>

#include <cstdlib>
#include <functional>

namespace {

int Count(const QImage &image, QRect area, const std::function<bool(QRgb)> &wanted) {
    // Clipping to the image means only pixels inside it are counted; an area wholly outside gives
    // zero.
    const QRect inside = area.intersected(image.rect());
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += wanted(image.pixel(x, y)) ? 1 : 0;
    return count;
}

} // namespace

int PixelsNotOf(const QImage &image, QRect area, QColor colour) {
    // Masking off alpha makes colours match on red, green and blue alone.
    const QRgb rgb = colour.rgb() & RGB_MASK;
    return Count(image, area, [rgb](QRgb pixel) { return (pixel & RGB_MASK) != rgb; });
}

int PixelsOf(const QImage &image, QRect area, QColor colour) {
    const QRgb rgb = colour.rgb() & RGB_MASK;
    return Count(image, area, [rgb](QRgb pixel) { return (pixel & RGB_MASK) == rgb; });
}

int MagentaPixels(const QImage &image, QRect area) {
    return Count(image, area, [](QRgb pixel) {
        return qRed(pixel) > 160 && qBlue(pixel) > 160 && qGreen(pixel) < 80;
    });
}

int WhitePixels(const QImage &image, QRect area) {
    return Count(image, area, [](QRgb pixel) {
        // Grey to white ink is bright red with green and blue within 15 of it: (200,190,210)
        // counts, (200,180,200) does not.
        return qRed(pixel) > 160 && std::abs(qRed(pixel) - qGreen(pixel)) < 16 &&
               std::abs(qRed(pixel) - qBlue(pixel)) < 16;
    });
}

int DarkPixels(const QImage &image, QRect area) {
    return Count(image, area, [](QRgb pixel) {
        return qRed(pixel) < 100 && qGreen(pixel) < 100 && qBlue(pixel) < 100;
    });
}

TCell CellOf(const QFont &font) {
    // Measured against a 32-bit picture so the metrics match what the views measure when they
    // draw.
    const QImage picture(8, 8, QImage::Format_RGB32);
    const QFontMetrics metrics(font, &picture);
    return {metrics.horizontalAdvance(QStringLiteral("■")), metrics.height()};
}

QImage Filled(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}
