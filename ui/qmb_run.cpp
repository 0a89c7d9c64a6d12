// The main window drawn from a play-through's record. Start-up, "つづきから" and "はじめから" all
// begin a run here, from a snapshot: a fresh record's, or a save's. What the run has filed and the
// scene it stands in are drawn through the same calls a running story makes, so a resumed game is
// the scene the story left, and nothing of the window is put back by hand anywhere else.
// Members of TDorazuMain.

#include "qmb_main.h"

#include "backlog.h"
#include "configwin.h"
#include "letterscroll.h"
#include "meswin.h"
#include "musicplayer.h"
#include "pagelog.h"
#include "qmb_select.h"
#include "resdialog.h"
#include "sndaccept.h"
#include "snddialog.h"
#include "tabcue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

TSaveGame TDorazuMain::FreshRun(std::uint32_t seed) const {
    const TPlayRecord fresh;
    TSaveGame snapshot = fresh.Snapshot({});
    snapshot.RandomState = seed;
    snapshot.Settings = Record->Settings;
    return snapshot;
}

void TDorazuMain::BeginRun(const TSaveGame &from) {
    Record = std::make_unique<TPlayRecord>();
    from.PutStory(Record->Story);
    ApplySettings(from.Settings);

    // The windows of a story as a run begins: no dialog, palette, button or error, nothing read.
    if (auto *error = findChild<QWidget *>("StoryError")) error->close();
    delete LastReceiveDialog;
    delete LastSendDialog;
    delete LastSendAccept;
    LastReceiveDialog = nullptr;
    LastSendDialog = nullptr;
    LastSendAccept = nullptr;
    if (Selecter) {
        Selecter->hide();
        Selecter->ClearItems();
    }
    for (QPushButton *button : {StartWrite, SendWrite, ReceiveDone})
        button->hide();
    TabCue->UncueAll();
    PadHold.ReleaseAll();
    if (Backlog) Backlog->hide();
    if (PageLog) PageLog->Reset();

    // The mail pages: empty lists, closed pads, no picture in the album.
    for (QComboBox *select : {ReceiveSelect, SendSelect, AlbumSelect})
        select->clear();
    for (TLetterpad *pad : {Writeing, PostLetter, CarbonCopy}) {
        pad->TextFont.Font.setBold(false);
        pad->TextFont.Colour = Qt::black;
        pad->SetPaper(Shutter);
        LetterScrolls->Open(pad);
    }
    AlbumSwitch->setChecked(false);
    AlbumSwitchClick();
    Album1->SetPicture(Shutter);
    AlbumScroll->horizontalScrollBar()->setValue(0);
    AlbumScroll->verticalScrollBar()->setValue(0);

    // What the run has filed, as the story files it.
    for (const TFiledLetter &letter : from.Received)
        AddReceivedLetter(letter.Body, letter.Title, letter.Header, letter.Footer);
    for (const TFiledLetter &letter : from.Sent)
        AddSentLetter(letter.Body, letter.Title, letter.Header, letter.Footer);
    for (const TAlbumPicture &picture : from.Album)
        AddAlbum(picture.File, picture.Title);
    DrawScene(from.Scene);
}

void TDorazuMain::DrawScene(const TScene &scene) {
    MainScreen->SetPicture(QImage());
    Record->Scene.Picture.clear();
    SetMessageShow(false);
    MainMessage->SetBackground(TMessage::WhitePage());
    if (MessageWindow) MessageWindow->WinMessage->Clear();
    Music->Stop();
    Record->Scene.Tune.clear();
    TPlayRecord::DrawScene(*this, scene);
    MailManeger->setCurrentIndex(int(scene.MailPage < TScene::MailPages ? scene.MailPage : 1));

    // The page in view, drawn again as the event message thread drew it, from the style it began
    // in: the next message goes on from where it ends.
    std::vector<TMessage *> views{MainMessage};
    if (MessageWindow) views.push_back(MessageWindow->WinMessage);
    for (TMessage *view : views) {
        view->TextFont.Font.setBold(scene.Bold);
        view->TextFont.Colour = scene.Coloured ? QColor(Qt::magenta) : QColor(Qt::white);
    }
    PageCleared();
    if (!scene.Page.empty()) {
        TPageRest rest = ShowPage(scene.Page);
        while (rest.Waiting && !rest.Text.empty())
            rest = GoOnPage(rest.Text);
    }
}

void TDorazuMain::ApplySettings(const TPlayerSettings &settings) {
    Record->Settings = settings;
    // An empty family is the view's own, which it still has or was given by this player before.
    const auto family = [](const std::string &name, TTextFont &font) {
        if (!name.empty()) font.Font.setFamily(QString::fromStdString(name));
    };
    family(settings.EventFont, MainMessage->TextFont);
    if (MessageWindow) family(settings.EventFont, MessageWindow->WinMessage->TextFont);
    family(settings.ReceivedFont, PostLetter->TextFont);
    family(settings.SentFont, Writeing->TextFont);
    family(settings.SentFont, CarbonCopy->TextFont);
    SetMessageWindowOn(settings.MessageWindowOn);
}
