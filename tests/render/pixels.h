#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>

// Reading what the views drew, on real pixels.

// Pixels in the area whose colour is not the given one.
int PixelsNotOf(const QImage &image, QRect area, QColor colour);
// Pixels in the area that are plainly magenta: strong red and blue, weak green.
int MagentaPixels(const QImage &image, QRect area);
// Pixels in the area that are plainly grey to white ink: red, green and blue alike and bright.
int WhitePixels(const QImage &image, QRect area);
// Pixels in the area that are plainly dark ink: red, green and blue all low.
int DarkPixels(const QImage &image, QRect area);
// Pixels in the area of exactly the colour.
int PixelsOf(const QImage &image, QRect area, QColor colour);

// The size of one full-width cell in the font as the views measure it on a 32-bit picture: the
// width of "■" and the height of a line.
struct TCell {
    int Width;
    int Height;
};
TCell CellOf(const QFont &font);

// A picture of the size, filled with the colour.
QImage Filled(QSize size, QColor colour);
