// The game as startup_bench starts it: the program's own start-up in the scenario folder that is
// the working directory, reporting the first painted frame of the picture screen, which fills
// the main window's client area. It then quits, or with "--stay" goes on playing and also says
// "drawn" once the first message text has been drawn, for the idle measurement. With "--music"
// after it, the player's tick of the music box comes at start-up, and the synthesizer renders
// into memory paced as a sound card would take it: the measurement needs no audio device. It
// says "sounding" once the music is heard.

#include "first_paint.h"
#include "forms.h"
#include "musicplayer.h"

#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QPushButton>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// Pulls the music in blocks of 1024 frames, each when its time has come, as FluidSynth's own
// driver does with the settings the synthesizer gives it.
class TPacedOutput {
public:
    explicit TPacedOutput(TMusicPlayer &music)
        : Thread([this, &music] {
              constexpr int Frames = 1024;
              const auto period = std::chrono::nanoseconds(1'000'000'000LL * Frames /
                                                           TSynthesizer::SampleRate);
              auto next = std::chrono::steady_clock::now();
              bool said = false;
              while (!Done) {
                  const std::vector<float> samples = music.Render(Frames);
                  if (!said && std::any_of(samples.begin(), samples.end(),
                                           [](float sample) { return std::fabs(sample) > 1e-3f; })) {
                      said = true;
                      std::printf("sounding\n");
                      std::fflush(stdout);
                  }
                  next += period;
                  std::this_thread::sleep_until(next);
              }
          }) {}
    ~TPacedOutput() {
        Done = true;
        Thread.join();
    }

private:
    std::atomic<bool> Done{false};
    std::thread Thread;
};

} // namespace

int main(int argc, char **argv) {
    const bool stay = argc > 1 && std::strcmp(argv[1], "--stay") == 0;
    const bool music = stay && argc > 2 && std::strcmp(argv[2], "--music") == 0;
    const int options = int(stay) + int(music);
    argv[options] = argv[0];
    argc -= options;
    argv += options;
    TFirstPaint firstPaint(stay);
    std::unique_ptr<TPacedOutput> output;
    const int status = RunLunaletta(argc, argv, [&](TForms &forms) {
        forms.Main->MainScreen->installEventFilter(&firstPaint);
        if (!stay) return;
        // Set before the loop runs the story's first hand-over; drawing is on the GUI thread.
        forms.Main->MainMessage->PieceDrawn = [said = false](const QString &, QRect) mutable {
            if (said) return;
            said = true;
            std::printf("drawn\n");
            std::fflush(stdout);
        };
        if (!music) return;
        forms.Main->Music->Setup.Output = TSynthesizer::TOutput::Memory;
        output = std::make_unique<TPacedOutput>(*forms.Main->Music);
        // Ended before the forms go, which happens once the loop has returned.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { output.reset(); });
        // As the player does: the configuration dialog opened, the box ticked, the dialog closed.
        forms.Main->menu_config->trigger();
        forms.Config->CheckBox2->click();
        forms.Config->Button1->click();
        if (!forms.Config->CheckBox2->isChecked()) {
            std::fprintf(stderr, "the music box could not be ticked: %s\n",
                         forms.Main->Music->Missing().toStdString().c_str());
            std::exit(2);
        }
    });
    return status;
}
