/*
 * On X11, the main window's close is let through from the window manager while a modal dialog is
 * open. The WM_DELETE_WINDOW atom is looked up once when the filter is made. Each native event is
 * then checked for a client message carrying that atom for the main window, and the close is
 * queued. Everything else passes untouched.
 */
#include "wmclose.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QWidget>

#ifdef LUNALETTA_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#endif

TWindowManagerClose::TWindowManagerClose(QWidget &window) : Window(window) {
#ifdef LUNALETTA_XCB
    // Off X11, DeleteWindow stays 0 and the filter lets every event through.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    const char name[] = "WM_DELETE_WINDOW";
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    if (!reply) return;
    DeleteWindow = reply->atom;
    std::free(reply);
#endif
}

bool TWindowManagerClose::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) {
#ifdef LUNALETTA_XCB
    if (DeleteWindow == 0 || eventType != "xcb_generic_event_t") return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The high bit marks an event sent by another client, as the window manager's close is, so it
    // is masked off.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto *client = static_cast<const xcb_client_message_event_t *>(message);
    if (client->format != 32 || client->data.data32[0] != DeleteWindow) return false;
    if (client->window != xcb_window_t(Window.winId()) || !QApplication::activeModalWidget())
        return false; // Qt delivers it itself
    // Closed from the event loop, not from inside the native event's handling.
    QMetaObject::invokeMethod(&Window, &QWidget::close, Qt::QueuedConnection);
#else
    (void)eventType;
    (void)message;
#endif
    // Never consumed: Qt still sees every event.
    return false;
}
