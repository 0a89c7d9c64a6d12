#pragma once

#include <QFont>
#include <QObject>

class QWidget;

// Gives a widget its font the first time it is shown; until then it has its parent's. Finding a
// font is the dearest step of start-up, and the mail pages, hidden in the first frame, would
// otherwise have theirs found before the first frame is drawn.
class TLateFont : public QObject {
public:
    TLateFont(QWidget &widget, const QFont &font);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &Widget;
    QFont Font;
};
