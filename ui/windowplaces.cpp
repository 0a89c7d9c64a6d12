#include "windowplaces.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

// Holds a window's frame place until the window is first shown, and gives it to the window's
// handle then. A window made on the display and resized before it is shown (the main window is
// made while the resumed run is drawn, before its size is settled) would otherwise be placed by
// its client area: the toolkit, finding the sizes differ as it shows the window, sets the whole
// geometry anew and forgets that the place was the frame's.
class TFrameAtShow : public QObject {
public:
    TFrameAtShow(QWidget &window, QPoint frame) : QObject(&window), Window(window), Frame(frame) {
        Window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // The show event comes before the window is mapped: the handle is made by then.
        if (watched == &Window && event->type() == QEvent::Show) {
            if (QWindow *handle = Window.windowHandle()) {
                handle->setGeometry(QRect(Frame, Window.size()));
                handle->setFramePosition(Frame);
            }
            Window.removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QWidget &Window;
    const QPoint Frame;
};

// Shown but not mapped yet, a window the window manager has still to place stands at the
// toolkit's default; its frame is not known either. One put back stands at its place already.
bool AwaitsPlace(const QWidget &window) {
    return window.isVisible() && !window.testAttribute(Qt::WA_Mapped) &&
           !window.testAttribute(Qt::WA_Moved) && window.frameGeometry() == window.geometry();
}

} // namespace

TWindowPlace TWindowPlaces::Take(const QWidget &window, bool placed) {
    if (!placed || AwaitsPlace(window)) return {};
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
    const QRect frame(QPoint(place.X, place.Y), window.frameGeometry().size());
    if (!MostlyOnScreen(frame)) return false;
    // Shown, the window is moved by the frame the window manager has given it.
    window.move(frame.topLeft());
    if (!window.isVisible()) new TFrameAtShow(window, frame.topLeft());
    return true;
}
