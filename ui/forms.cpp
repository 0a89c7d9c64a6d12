#include "forms.h"

#include "bitmap.h"
#include "fonts.h"
#include "progress.h"
#include "showmessage.h"

#include <QApplication>
#include <QCoreApplication>

TForms::TForms() {
    Main = std::make_unique<TDorazuMain>();
    Selecter = std::make_unique<TSelecter>(*Main);
    MessageWindow = std::make_unique<TMessageWindow>(*Main);
    Config = std::make_unique<TZazaConfig>(*Main, *MessageWindow);
    Information = std::make_unique<TInformation>();
    Main->Selecter = Selecter.get();
    Main->MessageWindow = MessageWindow.get();
    Main->Config = Config.get();
    Main->Information = Information.get();
    WindowManagerClose = std::make_unique<TWindowManagerClose>(*Main);
    QCoreApplication::instance()->installNativeEventFilter(WindowManagerClose.get());
}

TForms::~TForms() {
    // The threads draw into the message window: they end before any form goes.
    QCoreApplication::instance()->removeNativeEventFilter(WindowManagerClose.get());
    Main->StopThreads();
}

int RunLunaletta(int argc, char **argv, const std::function<void(TForms &)> &shown) {
    QApplication application(argc, argv);
    SetBitmapAllocationLimit();
    QApplication::setApplicationName(ApplicationTitle);
    QApplication::setWindowIcon(ProgramIcon());
    RegisterFontSubstitutions();

    TForms forms;
    forms.Main->StartStory(forms.Main->Progress->StartFile());
    forms.Main->show();
    if (shown) shown(forms);
    return QApplication::exec();
}
