/*
 * Helpers for benchmarks that run the game. They write a scenario into the working directory (two
 * plain BMP pictures and a title.mle holding one event message whose pages are separated by
 * pauses), and they pump the event loop until a condition holds or a deadline passes.
 */
#include "bench_game.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QTimer>

#include <fstream>
#include <string>

void Picture(const QString &name, QSize size, QColor colour) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    picture.save(name, "BMP");
}

QString PageLabel(int page) {
    // Zero-padded to three digits: page 7 gives "page 007;".
    return QStringLiteral("page %1;").arg(page, 3, 10, QLatin1Char('0'));
}

void WritePagedScenario(int pages) {
    Picture("shuter01.bmp", {573, 129}, Qt::gray);
    Picture("mesback.bmp", {585, 137}, Qt::darkBlue);
    std::string script = "<ml_event><meswinon>";
    for (int page = 1; page <= pages; ++page)
        script += (page > 1 ? "<pause>" : "") + PageLabel(page).toStdString();
    std::ofstream("title.mle", std::ios::binary) << script << "</ml_event><fileread end>";
}

bool Spin(const std::function<bool()> &condition, int milliseconds, int guard) {
    const QDeadlineTimer deadline(milliseconds);
    QTimer timer;
    // The guard timer's timeouts wake WaitForMoreEvents, so the deadline is checked even when no
    // other event arrives.
    timer.start(guard);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
