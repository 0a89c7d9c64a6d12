/*
 * Composes the screen pictures: the message background masked by the screen beneath it, the screen
 * with a view drawn at MessageAt, and a fallback window background.
 */
#include "screen.h"

#include "message.h"

#include <QPainter>

namespace Screen {

QImage MessageBackground(const QImage &screen) {
    QImage back(TMessage::DesignSize, QImage::Format_RGB32);
    back.fill(QColor(0, 0, 255));
    {
        QPainter painter(&back);
        painter.setPen(QColor(128, 128, 128));
        // Width and height less one keep the one-pixel frame inside the image.
        painter.drawRect(0, 0, back.width() - 1, back.height() - 1);
    }
    const QImage under =
        screen.convertToFormat(QImage::Format_RGB32).copy(QRect(MessageAt, TMessage::DesignSize));
    for (int y = 0; y < back.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(back.scanLine(y));
        const auto *below = reinterpret_cast<const QRgb *>(under.constScanLine(y));
        for (int x = 0; x < back.width(); ++x)
            line[x] &= below[x];
    }
    return back;
}

QImage WithMessage(const QImage &screen, const QImage &view) {
    QImage shown = screen.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&shown);
    painter.drawImage(MessageAt, view);
    return shown;
}

QImage MessageWindowBackground(QImage loaded) {
    // A loaded picture is used as it is, whatever its size.
    if (!loaded.isNull()) return loaded;
    QImage dark(585, 137, QImage::Format_RGB32);
    dark.fill(QColor(16, 20, 40));
    return dark;
}

} // namespace Screen
