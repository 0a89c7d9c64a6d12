#pragma once

#include "configwin.h"
#include "meswin.h"
#include "qmb_main.h"
#include "qmb_select.h"
#include "splash.h"

#include <memory>

// The program's forms, made in start-up order and owned until the program ends: the main window
// first, then the choice palette, the message window, the configuration dialog and the about box.
// The game and the window tests make them the same way.
struct TForms {
    TForms();
    ~TForms();

    std::unique_ptr<TDorazuMain> Main;
    std::unique_ptr<TSelecter> Selecter;
    std::unique_ptr<TMessageWindow> MessageWindow;
    std::unique_ptr<TZazaConfig> Config;
    std::unique_ptr<TInformation> Information;
};
