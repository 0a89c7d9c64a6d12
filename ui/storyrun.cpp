#include "storyrun.h"

#include "backlog.h"
#include "fonts.h"
#include "letterscroll.h"
#include "meswin.h"
#include "musicplayer.h"
#include "pagelog.h"
#include "qmb_main.h"
#include "qmb_select.h"
#include "resdialog.h"
#include "showmessage.h"
#include "skipper.h"
#include "sndaccept.h"
#include "snddialog.h"
#include "tabcue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include <ctime>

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

void TStoryRun::RestartClick() {
    if (Restarting()) return;
    if (Main.Story && !Main.Story->isFinished()) {
        QMessageBox ask(QMessageBox::Question, ApplicationTitle, RestartQuestion,
                        QMessageBox::Ok | QMessageBox::Cancel, &Main);
        ask.setObjectName("RestartQuestion");
        ask.button(QMessageBox::Ok)->setText(QStringLiteral("はじめから"));
        ask.button(QMessageBox::Cancel)->setText(QStringLiteral("つづける"));
        ask.setDefaultButton(QMessageBox::Cancel);
        // Quitting meanwhile closes the question, which then means no.
        if (ask.exec() != QMessageBox::Ok || !Main.isVisible()) return;
        if (Restarting()) return;
    }
    Restart();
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
    Reset();
    if (Prepare) Prepare();
    Main.StartStory(FirstFile);
    emit Restarted();
}

void TStoryRun::Reset() {
    Ended = false;
    Mark->hide();

    TStoryState &state = Main.StoryState;
    const TStoryState fresh;
    state.ParamNames.clear();
    state.ParamValues.fill(0);
    state.YouName = fresh.YouName;
    state.MeName = fresh.MeName;
    state.ClickFlag = false;
    state.WaitFlag = false;
    state.SelectDone = false;
    state.SelectValue = 0;
    state.MessageBusy = false;
    state.SelectRest = {};
    state.NestingDepth = 0;
    state.Shown = 0;
    state.Random.Seed(Seed());
    Main.EventText.clear();
    if (Main.Music) Main.Music->Stop();
    Main.MusicRequested = false;
    Main.LastWait = TWait::Settle;

    // The windows of the story, as start-up leaves them.
    if (auto *error = Main.findChild<QWidget *>("StoryError")) error->close();
    delete Main.LastReceiveDialog;
    delete Main.LastSendDialog;
    delete Main.LastSendAccept;
    Main.LastReceiveDialog = nullptr;
    Main.LastSendDialog = nullptr;
    Main.LastSendAccept = nullptr;
    Main.Selecter->hide();
    Main.Selecter->ClearItems();
    Main.SetMessageShow(false);
    Main.MainScreen->SetPicture(QImage());
    // The family is the player's choice from the configuration; bold and colour were the story's.
    for (TMessage *view : {Main.MainMessage, Main.MessageWindow->WinMessage}) {
        view->TextFont.Font.setBold(false);
        view->TextFont.Colour = Qt::white;
    }
    QImage white(TMessage::DesignSize, QImage::Format_RGB32);
    white.fill(Qt::white);
    Main.MainMessage->SetBackground(white);
    Main.MessageWindow->WinMessage->Clear();
    Main.PageLog->Reset();
    Main.Backlog->hide();

    // The mail pages: empty lists, closed pads, no picture in the album.
    Main.MailManeger->hide();
    Main.MailManeger->setCurrentWidget(Main.TabReceive);
    Main.TabCue->UncueAll();
    for (QPushButton *button : {Main.StartWrite, Main.SendWrite, Main.ReceiveDone})
        button->hide();
    Main.PadHold.ReleaseAll();
    for (auto *list : {&Main.AlbumFiles, &Main.AlbumTitles, &Main.SentHeaders, &Main.SentFooters,
                       &Main.SentBodies, &Main.SentTitles, &Main.MailHeaders, &Main.MailFooters,
                       &Main.MailBodies, &Main.MailTitles})
        list->clear();
    for (QComboBox *select : {Main.ReceiveSelect, Main.SendSelect, Main.AlbumSelect})
        select->clear();
    for (TLetterpad *pad : {Main.Writeing, Main.PostLetter, Main.CarbonCopy}) {
        pad->TextFont.Font.setBold(false);
        pad->TextFont.Colour = Qt::black;
        pad->SetPaper(Main.Shutter);
        Main.LetterScrolls->Open(pad);
    }
    Main.AlbumSwitch->setChecked(false);
    Main.Album1->setFixedSize(413, 309);
    Main.Album1->SetStretch(true);
    Main.Album1->SetPicture(Main.Shutter);
    Main.AlbumScroll->horizontalScrollBar()->setValue(0);
    Main.AlbumScroll->verticalScrollBar()->setValue(0);
}
