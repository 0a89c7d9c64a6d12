// The game as startup_bench starts it: the program's own start-up in the scenario folder that is
// the working directory, reporting the first painted frame of the picture screen, which fills
// the main window's client area. It then quits, or with "--stay" goes on playing and also says
// "drawn" once the first message text has been drawn, for the idle measurement.

#include "first_paint.h"
#include "forms.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv) {
    const bool stay = argc > 1 && std::strcmp(argv[1], "--stay") == 0;
    if (stay) {
        argv[1] = argv[0];
        --argc;
        ++argv;
    }
    TFirstPaint firstPaint(stay);
    return RunLunaletta(argc, argv, [&](TForms &forms) {
        forms.Main->MainScreen->installEventFilter(&firstPaint);
        if (!stay) return;
        // Set before the loop runs the story's first hand-over; drawing is on the GUI thread.
        forms.Main->MainMessage->PieceDrawn = [said = false](const QString &, QRect) mutable {
            if (said) return;
            said = true;
            std::printf("drawn\n");
            std::fflush(stdout);
        };
    });
}
