#pragma once

#include "configwin.h"
#include "meswin.h"
#include "qmb_main.h"
#include "qmb_select.h"
#include "splash.h"
#include "wmclose.h"

#include <functional>
#include <memory>

// The program's forms, made in start-up order and owned until the program ends: the main window
// first, then the choice palette, the message window, the configuration dialog and the about box.
// The palette and the message window are the main window's own windows; they go before it.
// The game and the window tests make them the same way.
struct TForms {
    TForms();
    ~TForms();

    std::unique_ptr<TDorazuMain> Main;
    std::unique_ptr<TSelecter> Selecter;
    std::unique_ptr<TMessageWindow> MessageWindow;
    std::unique_ptr<TZazaConfig> Config;
    std::unique_ptr<TInformation> Information;
    std::unique_ptr<TWindowManagerClose> WindowManagerClose;
};

struct TStartOptions;

// The program: its command line, the application titled "Lunaletta", then RunGame. Told when the
// main window is shown, for start-up measurements.
int RunLunaletta(int argc, char **argv, const std::function<void(TForms &)> &shown = {});

// The game inside a running application: the scenario folder checked and made the working
// directory, the forms, the options applied, the story started before the event loop, and the
// loop. A folder without the story's first file is told on stderr and in a box: status 2.
int RunGame(const TStartOptions &options, const std::function<void(TForms &)> &shown = {});
