/*
 * Base widget for controls whose picture comes from Render. paintEvent clips the repainted
 * rectangle to the widget and hands it to Paint, whose default draws Render's image for that area
 * at its top-left. ShowSize fixes the widget's size and asks for a repaint.
 */
#include "picture.h"

#include <QPaintEvent>
#include <QPainter>

#include <utility>

TPictureControl::TPictureControl(QWidget *parent) : QWidget(parent) {
    // Qt does not clear the background first, so Paint must cover the whole area it is given.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage TPictureControl::Drawable(QImage bitmap) {
    QImage picture = bitmap.format() == QImage::Format_RGB32
                         ? std::move(bitmap)
                         : bitmap.convertToFormat(QImage::Format_RGB32);
    // A new 1x1 image supplies the default resolution, which replaces the bitmap's own.
    const QImage fresh(1, 1, QImage::Format_RGB32);
    picture.setDotsPerMeterX(fresh.dotsPerMeterX());
    picture.setDotsPerMeterY(fresh.dotsPerMeterY());
    return picture;
}

void TPictureControl::ShowSize(QSize size) {
    setFixedSize(size);
    update();
}

void TPictureControl::Paint(QPainter &painter, QRect area) const {
    painter.drawImage(area.topLeft(), Render(area));
}

void TPictureControl::paintEvent(QPaintEvent *event) {
    const QRect area = event->rect() & rect();
    if (area.isEmpty()) return;
    QPainter painter(this);
    Paint(painter, area);
}
