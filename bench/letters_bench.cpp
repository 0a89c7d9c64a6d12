// Reading a filed letter again: picking the title of an 800-line letter in the mailbox redraws it
// on the pad, against the same for a 100-line letter, in the same run (scripts/bench.sh prints the
// ratio). Drawing again must stay linear in the letter's length.

#include "bench_game.h"
#include "forms.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QScrollArea>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// One line of Japanese text and a line break, as the interpreter leaves it.
std::string Letter(int lines) {
    const std::string line = "\xA4\xB3\xA4\xF3\xA4\xCB\xA4\xC1\xA4\xCF\xA1\xA2\xB7\xEE\xA4\xAC"
                             "\xA4\xAD\xA4\xEC\xA4\xA4\xA4\xC7\xA4\xB9\xA1\xA3";
    std::string body;
    for (int at = 0; at < lines; ++at)
        body += line + "\xFF\xF0";
    return body;
}

void LetterAgain(benchmark::State &state) {
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    Picture("header.bmp", {573, 48}, QColor(0x30, 0x60, 0xC0));
    Picture("footer.bmp", {573, 24}, QColor(0x20, 0xA0, 0x40));
    Picture("shuter01.bmp", {573, 129}, Qt::gray);
    Picture("mesback.bmp", {585, 137}, Qt::darkBlue);
    {
        TForms forms;
        TDorazuMain &main = *forms.Main;
        main.SetMailVisible(true);
        main.show();
        main.AddReceivedLetter(Letter(int(state.range(0))), "letter", "header.bmp", "footer.bmp");
        for (auto _ : state) {
            emit main.ReceiveSelect->activated(0);
            // What the player sees of it: the page's view of the pad.
            benchmark::DoNotOptimize(main.ReceiveScroll->viewport()->grab());
        }
    }
    QDir::setCurrent(previous);
}
BENCHMARK(LetterAgain)->Arg(100)->Arg(800)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
