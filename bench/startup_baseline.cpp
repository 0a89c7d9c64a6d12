// The start-up baseline for startup_bench: the least a Qt Widgets program does to show a window of
// the game's client size, one empty 630 x 401 widget. It exits once its first frame is painted.
// With "--text" the window shows one line of Japanese text in an installed Japanese font.

#include "first_paint.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setFixedSize(630, 401);
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
        auto *line = new QLabel(QStringLiteral("ふぁいる(&F)　せってい(&C)"), &window);
        QFont font(QStringLiteral("IPAGothic"));
        font.setPixelSize(15);
        line->setFont(font);
        line->move(8, 4);
    }
    TFirstPaint firstPaint(false);
    window.installEventFilter(&firstPaint);
    window.show();
    return QApplication::exec();
}
