#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

// The keyboard and the wheel where the player reads: Space, Return, Enter and Page Down, and the
// wheel turned down, do what a click on the picture screen does; the wheel turned up over a
// message looks back; Ctrl held skips. A held key turns one page, not one per repeat. Keys meant
// for a button or a list of the mail pages stay theirs, and Return presses the focused button as
// Space does. Escape does nothing on the main window and the message window; in the story's
// dialogs it keeps the meaning those have always given it.
class TPlayerKeys : public QObject {
public:
    struct THandlers {
        std::function<void()> Click;
        std::function<void()> LookBack;
        std::function<void(bool held)> Skip;
        std::function<bool(const QKeyEvent &)> Choice; // true when the palette took the key
    };

    TPlayerKeys(QObject *owner, THandlers handlers);

    // A window where keys turn the page; keys for the widgets inside Pages stay theirs.
    void Window(QWidget *window, QWidget *pages = nullptr);
    // A view where the wheel turns the page, and, for a message, turned up looks back.
    void View(QWidget *view, bool message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    THandlers Handlers;
    QWidget *Pages = nullptr;
    int WheelTurned = 0; // eighths of a degree not yet counted, for fine-grained wheels

    bool Key(QWidget *window, QKeyEvent &key);
    bool Wheel(QObject *view, QEvent &event);
};
