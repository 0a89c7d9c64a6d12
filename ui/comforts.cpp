// What players of story games expect beyond the mouse, made once the other forms exist: keys and
// the wheel, choosing without a drag, the backlog, skipping, the end and starting again. Each is a
// class of its own; here they are made, tied to the main window, and given their menu items.

#include "qmb_main.h"

#include "backlog.h"
#include "choicekeys.h"
#include "meswin.h"
#include "pagelog.h"
#include "playerkeys.h"
#include "qmb_select.h"
#include "skipper.h"
#include "storyrun.h"

#include <QMenuBar>

void TDorazuMain::MakeComforts() {
    PageLog = new TPageLog(*MainMessage, *MessageWindow->WinMessage, this);
    Backlog = new TBacklog(*this, *PageLog);
    Skipper = new TSkipper(*this);
    StoryRun = new TStoryRun(*this);
    ChoiceKeys = new TChoiceKeys(*Selecter, [this](std::int32_t value) { Choose(value); });

    TPlayerKeys::THandlers handlers;
    handlers.Click = [this] { PlayerClick(); };
    handlers.LookBack = [this] { Backlog->Open(); };
    handlers.Skip = [this](bool held) { Skipper->Hold(held); };
    handlers.Choice = [this](const QKeyEvent &key) { return ChoiceKeys->Key(key); };
    PlayerKeys = new TPlayerKeys(this, handlers);
    PlayerKeys->Window(this, MailManeger);
    PlayerKeys->Window(MessageWindow);
    PlayerKeys->View(MainScreen, false);
    PlayerKeys->View(MainMessage, true);
    PlayerKeys->View(MessageWindow->WinMessage, true);

    auto *log = menuBar()->addAction(QStringLiteral("ログ"));
    log->setObjectName("menu_log");
    connect(log, &QAction::triggered, Backlog, &TBacklog::Open);
    auto *restart = menuBar()->addAction(QStringLiteral("はじめから"));
    restart->setObjectName("menu_restart");
    connect(restart, &QAction::triggered, StoryRun, &TStoryRun::RestartClick);
}
