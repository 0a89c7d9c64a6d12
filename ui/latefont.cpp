#include "latefont.h"

#include <QEvent>
#include <QWidget>

TLateFont::TLateFont(QWidget &widget, const QFont &font) : QObject(&widget), Widget(widget), Font(font) {
    Widget.installEventFilter(this);
}

// The show event comes before the first paint: the widget is never drawn in its parent's font.
bool TLateFont::eventFilter(QObject *watched, QEvent *event) {
    if (watched == &Widget && event->type() == QEvent::Show) {
        Widget.removeEventFilter(this);
        Widget.setFont(Font);
    }
    return false;
}
