#include "windowplaces.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

TWindowPlace TWindowPlaces::Take(const QWidget &window, bool placed) {
    if (!placed) return {};
    const QPoint frame = window.frameGeometry().topLeft();
    return {true, frame.x(), frame.y()};
}

bool TWindowPlaces::MostlyOnScreen(const QRect &frame) {
    if (frame.isEmpty()) return false;
    qint64 onScreen = 0;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect shared = frame.intersected(screen->geometry());
        if (!shared.isEmpty()) onScreen += qint64(shared.width()) * shared.height();
    }
    return onScreen * 2 >= qint64(frame.width()) * frame.height();
}

bool TWindowPlaces::PutBack(QWidget &window, const TWindowPlace &place) {
    if (!place.Placed) return false;
    // Made and hidden, the window would be moved by its client area: it is left to the window
    // manager rather than put a frame's height off its place.
    if (window.testAttribute(Qt::WA_WState_Created) && !window.isVisible()) return false;
    const QRect frame(QPoint(place.X, place.Y), window.frameGeometry().size());
    if (!MostlyOnScreen(frame)) return false;
    window.move(frame.topLeft());
    return true;
}
