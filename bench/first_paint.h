#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <cstdio>
#include <fstream>
#include <string>

#include <time.h>

// What a start-up helper tells startup_bench on its standard output, one line when its watched
// widget has painted its first frame: "painted NANOSECONDS KILOBYTES", the time on the monotonic
// clock that the benchmark also reads before it starts the process, and the resident memory then.
// Unless told to stay, the helper then quits its event loop and exits.
class TFirstPaint : public QObject {
public:
    explicit TFirstPaint(bool stay) : Stay(stay) {}

    static long long MonotonicNanoseconds() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
    }

    static long ResidentKilobytes() {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
        return -1;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && !Seen) {
            Seen = true;
            // The paint event comes before the widget paints and the frame is flushed, both of
            // which run in the same pass of the loop: a queued call runs once they are done.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    const long long painted = MonotonicNanoseconds();
                    std::printf("painted %lld %ld\n", painted, ResidentKilobytes());
                    std::fflush(stdout);
                    if (!Stay) QCoreApplication::quit();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const bool Stay;
    bool Seen = false;
};
