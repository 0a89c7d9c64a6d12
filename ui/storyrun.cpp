#include "storyrun.h"

#include "qmb_main.h"
#include "qmb_select.h"
#include "showmessage.h"
#include "skipper.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <ctime>
#include <utility>

TStoryRun::TStoryRun(TDorazuMain &main)
    : QObject(&main), Seed([] { return std::uint32_t(std::time(nullptr)); }), Main(main) {
    // Beside the tabs, where the pages that come back at the end show it.
    Mark = new QLabel(EndMark, Main.MailManeger);
    Mark->setObjectName("StoryEnd");
    Mark->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Mark->setGeometry(Main.MailManeger->width() - 128, 0, 120, 20);
    Mark->hide();
    Waiting.setInterval(5);
    connect(&Waiting, &QTimer::timeout, this, &TStoryRun::Finish);
}

void TStoryRun::Watch(TStory &story) {
    // Told on the GUI thread, and not at all once the thread object has gone with a restart.
    connect(&story, &QThread::finished, &story, [this, &story] {
        if (!story.StopRequested() && story.LastError().empty()) StoryEnded();
    });
}

void TStoryRun::StoryEnded() {
    Ended = true;
    Main.Skipper->Hold(false);
    // The last page stays in the backlog; the pages come back in front of the screen.
    Main.SetMessageShow(false);
    Main.Selecter->hide();
    Main.PadHold.ReleaseAll();
    Main.SetMailVisible(true);
    Mark->show();
    Mark->raise();
}

bool TStoryRun::AskRestart(QWidget *parent) {
    QMessageBox ask(QMessageBox::Question, ApplicationTitle, RestartQuestion,
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    ask.setObjectName("RestartQuestion");
    ask.button(QMessageBox::Ok)->setText(QStringLiteral("はじめから"));
    ask.button(QMessageBox::Cancel)->setText(QStringLiteral("つづける"));
    ask.setDefaultButton(QMessageBox::Cancel);
    return ask.exec() == QMessageBox::Ok;
}

void TStoryRun::RestartClick() {
    if (Restarting()) return;
    if (Main.Story && !Main.Story->isFinished()) {
        // Quitting meanwhile closes the question, which then means no.
        if (!AskRestart(&Main) || !Main.isVisible()) return;
        if (Restarting()) return;
    }
    Restart();
}

void TStoryRun::StopThen(std::function<void()> then) {
    Then = std::move(then);
    if (!Restarting()) Restart();
}

// The threads are told to stop and the loops of the story's dialogs to end, as quitting does; they
// are joined once they have ended, never from inside a hand-over, which could not end then.
void TStoryRun::Restart() {
    Main.Skipper->Hold(false);
    if (Main.Story) Main.Story->RequestStop();
    Main.CloseModalDialogs();
    WasVisible = Main.isVisible();
    Waiting.start();
}

void TStoryRun::Finish() {
    if (WasVisible && !Main.isVisible()) {
        Waiting.stop(); // the player quit meanwhile: quitting joins them
        return;
    }
    if (Main.Story && !Main.Story->isFinished()) return;
    if (Main.EventThread && !Main.EventThread->isFinished()) return;
    Waiting.stop();
    Main.StopThreads();
    // The ended threads' last word to the window (a message done, an error) is for the old run.
    QCoreApplication::sendPostedEvents(&Main, QEvent::MetaCall);
    Ended = false;
    Mark->hide();
    if (Then) {
        const std::function<void()> then = std::exchange(Then, {});
        then();
        return;
    }
    Reset();
    if (Prepare) Prepare();
    Main.StartStory(FirstFile);
    emit Restarted();
}

void TStoryRun::Reset() {
    // A fresh record, drawn as at start-up; the player's settings stay.
    Main.BeginRun(Main.FreshRun(Seed()));
}
