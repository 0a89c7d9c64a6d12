#include "forms.h"

TForms::TForms() {
    Main = std::make_unique<TDorazuMain>();
    Selecter = std::make_unique<TSelecter>();
    MessageWindow = std::make_unique<TMessageWindow>(*Main);
    Config = std::make_unique<TZazaConfig>(*Main, *MessageWindow);
    Information = std::make_unique<TInformation>();
    Main->Selecter = Selecter.get();
    Main->MessageWindow = MessageWindow.get();
    Main->Config = Config.get();
    Main->Information = Information.get();
}

TForms::~TForms() {
    // The threads draw into the message window: they end before any form goes.
    Main->StopThreads();
}
