#include "image.h"

#include <QMouseEvent>
#include <QPainter>

TImage::TImage(QWidget *parent) : TPictureControl(parent) {}

void TImage::SetPicture(const QImage &picture) {
    Picture = picture.convertToFormat(QImage::Format_RGB32);
    update();
}

void TImage::SetStretch(bool stretch) {
    Stretch = stretch;
    update();
}

QImage TImage::Render(QRect area) const {
    QImage shown(area.size(), QImage::Format_RGB32);
    QPainter painter(&shown);
    painter.translate(-area.topLeft());
    Paint(painter, area);
    return shown;
}

// Straight onto the screen: a whole-screen picture between would cost a megabyte a paint.
void TImage::Paint(QPainter &painter, QRect area) const {
    painter.fillRect(area, palette().color(backgroundRole()));
    if (Picture.isNull()) return;
    painter.save();
    painter.setClipRect(area);
    if (Stretch) {
        // A picture out of proportion is a wrong picture: it fits one way and leaves the other.
        const QSize fitted = Picture.size().scaled(size(), Qt::KeepAspectRatio);
        const QPoint corner((width() - fitted.width()) / 2, (height() - fitted.height()) / 2);
        painter.drawImage(QRect(corner, fitted), Picture);
    } else
        painter.drawImage(0, 0, Picture);
    painter.restore();
}

void TImage::mousePressEvent(QMouseEvent *event) {
    event->accept(); // so that the release comes here too
}

void TImage::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Click();
}

TClick ClickOf(const QWidget &view, const QEvent &event) {
    if (event.type() == QEvent::MouseButtonPress) return TClick::Taken;
    if (event.type() != QEvent::MouseButtonRelease) return TClick::None;
    const auto &mouse = static_cast<const QMouseEvent &>(event);
    const bool inside = view.rect().contains(mouse.position().toPoint());
    return mouse.button() == Qt::LeftButton && inside ? TClick::Clicked : TClick::Taken;
}
