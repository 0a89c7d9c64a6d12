// Skipping and the backlog. Skipping: pages turned per second while Ctrl is held, through the real
// forms, against the target of twenty a second (scripts/bench.sh prints the ratio). The backlog:
// the heap it holds after 1,000 pages against after 10, and after 2,000, where its bound holds it.

#include "bench_game.h"
#include "euc.h"
#include "forms.h"
#include "pagelog.h"
#include "skipper.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int SkippedPages = 100;

// The event loop spun until the condition holds; false after 20 s.
bool Spin(const std::function<bool()> &condition) { return ::Spin(condition, 20000, 100); }

// Ctrl held on the first page of a long event message, until the page SkippedPages further on is
// drawn: the time from the first turn to that page, per page.
void Skipping(benchmark::State &state) {
    for (auto _ : state) {
        const QString previous = QDir::currentPath();
        QTemporaryDir folder;
        QDir::setCurrent(folder.path());
        WritePagedScenario(SkippedPages + 2);
        {
            TForms forms;
            TDorazuMain &main = *forms.Main;
            QString drawn;
            main.MainMessage->PieceDrawn = [&](const QString &piece, QRect) { drawn += piece; };
            main.show();
            main.StartStory();
            if (!Spin([&] {
                    return drawn.contains(PageLabel(1)) && main.EventThread &&
                           main.EventThread->Waits == TPageWait::Click;
                })) {
                state.SkipWithError("the first page did not show");
                break;
            }
            const auto from = std::chrono::steady_clock::now();
            QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
            QApplication::sendEvent(&main, &ctrl);
            const bool reached = Spin([&] { return drawn.contains(PageLabel(SkippedPages + 1)); });
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - from;
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
            QApplication::sendEvent(&main, &release);
            if (!reached) {
                state.SkipWithError("skipping did not reach the page");
                break;
            }
            state.SetIterationTime(elapsed.count() / SkippedPages);
            state.counters["pages_per_second"] = SkippedPages / elapsed.count();
        }
        QDir::setCurrent(previous);
    }
}
BENCHMARK(Skipping)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A page as a story shows it: four lines of text with a bold phrase and line breaks.
std::string TypicalPage(int page) {
    const std::string line = Euc("夕暮れの空が、ゆっくりと藍色に染まっていく。");
    const std::string br = "\xFF\xF0";
    return "\xFF\xF4" + Euc("第") + std::to_string(page) + "\xFF\xF5" + line + br + line + br +
           line + br + line;
}

// The heap the backlog holds after the pages, with the page in view named for screen readers.
// glibc counts blocks kept in its thread cache as in use: scripts/bench.sh turns the cache off, or
// a log that reuses them would seem to hold less than it does.
void BacklogMemory(benchmark::State &state) {
    const int pages = int(state.range(0));
    QWidget mainView, windowView;
    std::size_t held = 0;
    {
        // What the first use of a widget's name and of a font sets up once is not the log's.
        TPageLog warmUp(mainView, windowView, nullptr);
        warmUp.Drawn(TypicalPage(0), "", TTextFont{});
    }
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        {
            TPageLog log(mainView, windowView, nullptr);
            for (int page = 0; page < pages; ++page) {
                log.Drawn(TypicalPage(page), "", TTextFont{});
                log.Cleared();
            }
            held = mallinfo2().uordblks - before;
            benchmark::DoNotOptimize(log.Pages().size());
        }
    }
    state.counters["heap_bytes"] = double(held);
}
BENCHMARK(BacklogMemory)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::AddCustomContext("qt_platform", qgetenv("QT_QPA_PLATFORM").toStdString());
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
