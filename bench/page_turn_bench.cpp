// Page turn: from a click on the picture screen (a synthetic mouse event, as the player makes it)
// to the next page of an event message painted on screen, in the message window or in the view
// over the screen; against the interval at which the waits poll their flag, measured in the same
// run as one such look of the story's Sleep with nothing to wake it. scripts/bench.sh prints the
// ratio: the handler wakes the waiting thread, so a page must not wait for the next look.

#include "bench_game.h"
#include "forms.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Turns = 100;

// Sees the text one view draws and the paints that follow it; a paint before the new page's
// first piece (the cleared page's, say) does not count.
class TPageWatch : public QObject {
public:
    bool Drawn = false;
    bool Painted = false;
    QString Text;

    void Reset() {
        Drawn = Painted = false;
        Text.clear();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && Drawn) Painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// The event loop spun until the condition holds; false after 5 s.
bool Spin(const std::function<bool()> &condition) { return ::Spin(condition, 5000, 1000); }

// The game in a scenario folder of its own whose one event message has a page for each turn and
// one more; started, with the first page on screen.
class TPagedGame {
public:
    explicit TPagedGame(bool messageWindow) {
        QDir::setCurrent(Folder.path());
        WritePagedScenario(Turns + 1);

        Forms = std::make_unique<TForms>();
        TDorazuMain &main = *Forms->Main;
        // The box starts as the last game left it (remembered), and a click is remembered too.
        if (Forms->Config->CheckBox1->isChecked() != messageWindow)
            Forms->Config->CheckBox1->click();
        View = messageWindow ? Forms->MessageWindow->WinMessage : main.MainMessage;
        View->installEventFilter(&Watch);
        View->PieceDrawn = [this](const QString &piece, QRect) {
            Watch.Drawn = true;
            Watch.Text += piece;
        };
        main.show();
        main.StartStory();
        Ready = Spin([this] { return Watch.Painted && Watch.Text.contains(PageLabel(1)); }) &&
                View->isVisible();
    }

    ~TPagedGame() {
        Forms.reset();
        QDir::setCurrent(Previous);
    }

    TDorazuMain &Main() const { return *Forms->Main; }

    const QString Previous = QDir::currentPath();
    QTemporaryDir Folder;
    std::unique_ptr<TForms> Forms;
    TMessage *View = nullptr;
    TPageWatch Watch;
    bool Ready = false;
};

void PageTurn(benchmark::State &state, bool messageWindow) {
    TPagedGame game(messageWindow);
    if (!game.Ready) {
        state.SkipWithError("the first page did not show");
        return;
    }
    QWidget *screen = game.Main().MainScreen;
    std::vector<double> turns;
    int page = 1;
    for (auto _ : state) {
        game.Watch.Reset();
        ++page;
        const auto clicked = std::chrono::steady_clock::now();
        QTest::mouseClick(screen, Qt::LeftButton, {}, screen->rect().center());
        // processEvents returns after the pass that painted, so the frame has been flushed.
        const bool painted = Spin([&] { return game.Watch.Painted; });
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - clicked;
        if (!painted || !game.Watch.Text.contains(PageLabel(page))) {
            state.SkipWithError(("page " + std::to_string(page) + " did not show").c_str());
            break;
        }
        state.SetIterationTime(elapsed.count());
        turns.push_back(elapsed.count() * 1e3);
    }
    if (turns.empty()) return;
    // A turn that a poll caught instead of the wake shows as a slowest turn near the interval.
    std::sort(turns.begin(), turns.end());
    state.counters["median_ms"] = turns[turns.size() / 2];
    state.counters["slowest_ms"] = turns.back();
}
BENCHMARK_CAPTURE(PageTurn, MessageWindow, true)
    ->Iterations(Turns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PageTurn, ScreenView, false)
    ->Iterations(Turns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One look of a wait: the story's Sleep for the poll interval, with no condition to wake it, in a
// game set up as above and waiting for a click.
void PollInterval(benchmark::State &state) {
    TPagedGame game(true);
    if (!game.Ready) {
        state.SkipWithError("the first page did not show");
        return;
    }
    for (auto _ : state) {
        const auto from = std::chrono::steady_clock::now();
        game.Main().Story->Sleep(TQMBEngine::PollInterval);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - from;
        state.SetIterationTime(elapsed.count());
    }
}
BENCHMARK(PollInterval)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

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
