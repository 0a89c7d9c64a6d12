// The start-up baseline for startup_bench: the least a Qt Widgets program does to show a window of
// the game's client size, one empty 630 x 401 widget. It exits once its first frame is painted.

#include "first_paint.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setFixedSize(630, 401);
    TFirstPaint firstPaint(false);
    window.installEventFilter(&firstPaint);
    window.show();
    return QApplication::exec();
}
