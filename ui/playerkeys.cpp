/*
 * Turns the player's keys and wheel into the handlers' calls through one event filter. Window
 * installs it on a window, where key presses count; View also marks a view with two properties
 * that each wheel event is checked against. Ctrl pressed, Ctrl released and the window losing
 * focus switch skipping on and off.
 */
#include "playerkeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QWidget>

namespace {

const char *const MessageProperty = "lunalettaMessage";
const char *const ViewProperty = "lunalettaWheel";

bool TurnsPage(int key) {
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter ||
           key == Qt::Key_PageDown;
}

} // namespace

TPlayerKeys::TPlayerKeys(QObject *owner, THandlers handlers)
    : QObject(owner), Handlers(std::move(handlers)) {}

// A null pages keeps the earlier one, so the last non-null pages given holds for every window.
void TPlayerKeys::Window(QWidget *window, QWidget *pages) {
    if (pages) Pages = pages;
    window->installEventFilter(this);
}

void TPlayerKeys::View(QWidget *view, bool message) {
    view->setProperty(ViewProperty, true);
    view->setProperty(MessageProperty, message);
    view->installEventFilter(this);
}

bool TPlayerKeys::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        // Only a press sent to a window is handled; views get the filter for the wheel.
        if (watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
            return Key(static_cast<QWidget *>(watched), *static_cast<QKeyEvent *>(event));
        break;
    case QEvent::KeyRelease: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Control && !key->isAutoRepeat() && Handlers.Skip)
            Handlers.Skip(false);
        break;
    }
    case QEvent::WindowDeactivate:
        // The release of Ctrl goes to whatever window is active by then.
        if (Handlers.Skip) Handlers.Skip(false);
        break;
    case QEvent::Wheel:
        if (watched->property(ViewProperty).toBool()) return Wheel(watched, *event);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool TPlayerKeys::Key(QWidget *window, QKeyEvent &key) {
    // Returning false leaves Ctrl to the widgets; an auto-repeat would call Skip(true) again.
    if (key.key() == Qt::Key_Control) {
        if (!key.isAutoRepeat() && Handlers.Skip) Handlers.Skip(true);
        return false;
    }
    if (key.key() == Qt::Key_Escape) return true;
    if (Handlers.Choice && Handlers.Choice(key)) return true;
    // Alt or Ctrl with a page key is left to others.
    if (!TurnsPage(key.key()) || key.modifiers() & (Qt::AltModifier | Qt::ControlModifier))
        return false;
    // A key that a button or list of the mail pages did not take comes here: Return presses
    // the focused button, as Space did; the rest is theirs.
    QWidget *focus = window->focusWidget();
    if (Pages && focus && Pages->isVisible() && Pages->isAncestorOf(focus)) {
        auto *button = qobject_cast<QAbstractButton *>(focus);
        if (button && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
            !key.isAutoRepeat() && button->isVisible() && button->isEnabled())
            button->click();
        // Each page key in the visible pages is taken even when nothing is clicked, so it never
        // turns the story's page.
        return true;
    }
    if (!key.isAutoRepeat() && Handlers.Click) Handlers.Click();
    return true;
}

bool TPlayerKeys::Wheel(QObject *view, QEvent &event) {
    const int turned = static_cast<QWheelEvent &>(event).angleDelta().y();
    // A sideways-only scroll passes on.
    if (turned == 0) return false;
    // Up, over a message, looks back; down turns the page, one per notch of the wheel.
    if (turned > 0) {
        WheelTurned = 0;
        if (view->property(MessageProperty).toBool() && Handlers.LookBack) Handlers.LookBack();
        return true;
    }
    // A fine wheel sending -40 three times sums 40, 80, 120; at 120 one Click fires and the sum
    // restarts, while a -120 notch clicks at once.
    WheelTurned += -turned;
    if (WheelTurned >= QWheelEvent::DefaultDeltasPerStep) {
        WheelTurned = 0;
        if (Handlers.Click) Handlers.Click();
    }
    return true;
}
