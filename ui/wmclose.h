#pragma once

#include <QAbstractNativeEventFilter>

class QWidget;

// Lets the window manager's close reach the main window while a modal dialog is open. Qt drops a
// close request for a window that a modal dialog blocks, but the story holds modal dialogs open
// inside its hand-over (notices, failed pictures), and the player must be able to quit from any of
// them. On X11 it sees the request itself and closes the window, which closes the dialogs first.
class TWindowManagerClose : public QAbstractNativeEventFilter {
public:
    explicit TWindowManagerClose(QWidget &window);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QWidget &Window;
    unsigned DeleteWindow = 0; // the WM_DELETE_WINDOW atom; 0 when not on X11
};
