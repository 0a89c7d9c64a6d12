#include "skipper.h"

#include "qmb_main.h"
#include "qmb_select.h"

#include <QApplication>
#include <QPushButton>

TSkipper::TSkipper(TDorazuMain &main) : QObject(&main), Main(main) {
    // Precise, so that the pages keep their pace of twenty a second.
    Turner.setTimerType(Qt::PreciseTimer);
    Turner.setInterval(TurnMilliseconds);
    connect(&Turner, &QTimer::timeout, this, &TSkipper::Turn);
}

void TSkipper::Hold(bool held) {
    if (!held) {
        Turner.stop();
        return;
    }
    if (Turner.isActive() || WaitsForOther()) return;
    Turner.start();
    Turn();
}

// A choice, a dialog or a button is the player's to answer, whatever else waits meanwhile.
bool TSkipper::WaitsForOther() const {
    const TStoryState &state = Main.Record->Story;
    return QApplication::activeModalWidget() || Main.Selecter->isVisible() ||
           Main.StartWrite->isVisible() || Main.SendWrite->isVisible() ||
           Main.ReceiveDone->isVisible() || (Main.Record->LastWait == TWait::Choice && !state.SelectDone) ||
           (Main.Record->LastWait == TWait::Button && state.WaitFlag);
}

void TSkipper::Turn() {
    if (!Main.Story || Main.Story->isFinished() || WaitsForOther()) {
        Turner.stop();
        return;
    }
    const TStoryState &state = Main.Record->Story;
    const TEventMessage *message = state.MessageBusy ? Main.EventThread : nullptr;
    const bool page = message && message->Waits != TPageWait::None && !state.ClickFlag;
    const bool clickWait = !state.MessageBusy && Main.Record->LastWait == TWait::Click && !state.ClickFlag;
    if (!page && !clickWait) return; // the story is between waits: look again next time
    ++Turned;
    Main.PlayerClick();
}
