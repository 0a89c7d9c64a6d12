#pragma once

#include <QObject>

class QWidget;

// Keeps one of the story's windows, the message window or the choice palette, with the main
// window it belongs to. Made with the main window as its parent and as a dialog or tool window,
// it is transient for it: the window manager minimises and restores it with the main window and
// keeps it above it. Shown, it leaves the focus where it was. The window manager's close (Alt+F4,
// a close from a task list) is refused: the story would go on without its text or wait for a
// choice for ever. Quitting is the main window's.
class TKeptWindow : public QObject {
public:
    // PlacedFreely: the window manager places it as any window of its own, where a dialog would
    // be centred over the main window and cover the picture screen.
    explicit TKeptWindow(QWidget &window, bool placedFreely = false);

    // Shows the window, restored if it or the main window was minimised, and raises it.
    void Present();

    // The window has a place of its own: it has been shown, or put back where a save had it.
    bool Placed = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &Window;
    bool PlacedFreely;
    bool Typed = false; // the window's type has been told to the window manager

    void TypeAsNormalWindow();
};
