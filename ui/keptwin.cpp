#include "keptwin.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#ifdef LUNALETTA_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

TKeptWindow::TKeptWindow(QWidget &window, bool placedFreely)
    : QObject(&window), Window(window), PlacedFreely(placedFreely) {
    // Shown again at every scene, it would take the focus from the main window each time: the
    // player's keys, a held Ctrl's skipping and Alt+F4 belong there.
    Window.setAttribute(Qt::WA_ShowWithoutActivating);
    Window.installEventFilter(this);
}

void TKeptWindow::Present() {
    // A minimised window stays minimised through show(): it is asked back from the window manager
    // first. The main window comes back with it, since the window belongs to it.
    QWidget *owner = Window.parentWidget() ? Window.parentWidget()->window() : nullptr;
    if (owner && owner->isMinimized())
        owner->setWindowState(owner->windowState() & ~Qt::WindowMinimized);
    if (Window.isMinimized()) Window.setWindowState(Window.windowState() & ~Qt::WindowMinimized);
    if (PlacedFreely && !Typed) {
        Window.winId(); // made now, so that its type is set before it is first mapped
        TypeAsNormalWindow();
        Typed = true;
    }
    Window.show();
    Placed = true;
    // Made before the main window had a window of its own, it may not know it belongs to it.
    if (owner && owner->windowHandle() && Window.windowHandle() &&
        !Window.windowHandle()->transientParent())
        Window.windowHandle()->setTransientParent(owner->windowHandle());
    Window.raise();
}

// The toolkit makes a window transient for its owner only as a dialog or a tool window, and types
// it so; the type alone decides where the window manager puts it. Typed a normal window first, it
// is placed as one and stays transient.
void TKeptWindow::TypeAsNormalWindow() {
#ifdef LUNALETTA_XCB
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    const auto atom = [connection](const char *name) -> xcb_atom_t {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    };
    const xcb_atom_t type = atom("_NET_WM_WINDOW_TYPE");
    const xcb_atom_t normal = atom("_NET_WM_WINDOW_TYPE_NORMAL");
    if (type == XCB_ATOM_NONE || normal == XCB_ATOM_NONE) return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(Window.winId()), type,
                        XCB_ATOM_ATOM, 32, 1, &normal);
    xcb_flush(connection);
#endif
}

bool TKeptWindow::eventFilter(QObject *watched, QEvent *event) {
    // Only the window manager's close comes as a spontaneous event; the program never closes it.
    if (watched == &Window && event->type() == QEvent::Close && event->spontaneous()) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
