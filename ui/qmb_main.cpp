#include "qmb_main.h"

#include "QMBFolder.h"
#include "bitmap.h"
#include "configwin.h"
#include "euc2uni.h"
#include "fonts.h"
#include "keptwin.h"
#include "latefont.h"
#include "meswin.h"
#include "musicplayer.h"
#include "pagelog.h"
#include "playerkeys.h"
#include "progress.h"
#include "screen.h"
#include "showmessage.h"
#include "splash.h"
#include "storyrun.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QTabWidget>

#include <utility>

TDorazuMain::TDorazuMain()
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint) {
    RegisterFontSubstitutions();
    Record = std::make_unique<TPlayRecord>();
    setObjectName("DorazuMain");
    setWindowTitle(QStringLiteral("Lunaletta for Tovex Ver0.83"));
    setFont(PixelFont("jis-fixed", 15));
    auto *client = new QWidget(this);
    client->setObjectName("Client");
    client->setFixedSize(ClientSize);
    client->setAutoFillBackground(true);
    client->setBackgroundRole(QPalette::Button);
    setCentralWidget(client);
    // The client area is fixed; the menu bar's height comes from the theme.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    MainScreen = new TImage(client);
    MainScreen->setObjectName("MainScreen");
    MainScreen->setBackgroundRole(QPalette::Button);
    MainScreen->setGeometry(Screen::Area);
    connect(MainScreen, &TImage::Click, this, &TDorazuMain::MainScreenClick);

    MainMessage = new TMessage(client);
    MainMessage->setObjectName("MainMessage");
    MainMessage->move(Screen::MessageAt);
    MainMessage->hide();
    MainMessage->installEventFilter(this);

    MailManeger = new QTabWidget(client);
    MailManeger->setObjectName("MailManeger");
    MailManeger->setGeometry(16, 8, 601, 385);
    new TLateFont(*MailManeger, PixelFont("ＭＳ ゴシック", 12));
    TabWrite = new QWidget;
    TabWrite->setObjectName("TabWrite");
    MailManeger->addTab(TabWrite, QStringLiteral("書斎"));
    TabReceive = new QWidget;
    TabReceive->setObjectName("TabReceive");
    MailManeger->addTab(TabReceive, QStringLiteral("郵便箱"));
    TabSend = new QWidget;
    TabSend->setObjectName("TabSend");
    MailManeger->addTab(TabSend, QStringLiteral("投函文章"));
    TabAlbum = new QWidget;
    TabAlbum->setObjectName("TabAlbum");
    MailManeger->addTab(TabAlbum, QStringLiteral("アルバム"));
    MailManeger->setCurrentWidget(TabReceive);

    MakePages();

    FileMenu = menuBar()->addMenu(QStringLiteral("ふぁいる(&F)"));
    FileMenu->setObjectName("FileMenu");
    info = FileMenu->addAction(QStringLiteral("About"));
    info->setObjectName("info");
    connect(info, &QAction::triggered, this, &TDorazuMain::infoClick);
    N1 = FileMenu->addSeparator();
    N1->setObjectName("N1");
    FileMenuQuit = FileMenu->addAction(QStringLiteral("Exit"));
    FileMenuQuit->setObjectName("FileMenuQuit");
    connect(FileMenuQuit, &QAction::triggered, this, &TDorazuMain::FileMenuQuitClick);
    Progress = new TProgressSave(*this, FileMenu, N1);
    menu_config = menuBar()->addAction(QStringLiteral("せってい(&C)"));
    menu_config->setObjectName("menu_config");
    connect(menu_config, &QAction::triggered, this, &TDorazuMain::menu_configClick);

    // The shutter closes the letter pads and the album until a letter or a picture is shown; the
    // first run draws it (BeginRun), once the other forms exist.
    // Through the folder rule, as every file of the scenario: a link out of it is not read.
    const std::string refused = TScenarioFolder().Refusal("shuter01.bmp");
    if (!refused.empty())
        ShowMessage(TE2Uni::ConvertDirect(refused));
    else if (!LoadBitmap("shuter01.bmp", Shutter))
        ShowMessage(CannotOpen("shuter01.bmp"));
    else
        Shutter = TPictureControl::Drawable(std::move(Shutter)); // once, for the pads and the album
    MailManeger->hide();
    Music = std::make_unique<TMusicPlayer>(this);
}

TDorazuMain::~TDorazuMain() {
    StopThreads();
    // The save writer writes what it holds before the music stops: a music thread that can't be
    // stopped ends the program, and the last save with it.
    delete Progress;
    Progress = nullptr;
    Music.reset();
    // The keys' filter sees the focus leave as the window closes in QWidget's destructor, when
    // nothing of this class is left to hand a key to.
    delete PlayerKeys;
    PlayerKeys = nullptr;
}

void TDorazuMain::StartStory(const std::string &firstFile) {
    Story = std::make_unique<TStory>(*this, firstFile);
    connect(Story.get(), &TStory::Failed, this, &TDorazuMain::StoryFailed);
    if (StoryRun) StoryRun->Watch(*Story);
    Story->start();
}

void TDorazuMain::StopThreads() {
    if (Story) Story->RequestStop();
    delete EventThread; // joins it; the stop request has woken its wait
    EventThread = nullptr;
    // Joined while Story still points at it: the engines reach the stop request through it.
    if (Story && !Story->Stop()) TStory::EndUnjoinable("story");
    Story.reset();
}

// --- the story's side of the contract ---

void TDorazuMain::DoSync(const std::function<void()> &operation) {
    if (Story)
        Story->DoSync(operation);
    else
        operation();
}

void TDorazuMain::Sleep(TWait reason, int milliseconds) {
    Record->LastWait = reason;
    TStoryState &state = Record->Story;
    std::function<bool()> ready;
    switch (reason) {
    case TWait::MessageRead:
        ready = [&state] { return !state.MessageBusy; };
        break;
    case TWait::Click:
        ready = [&state] { return state.ClickFlag.load(); };
        break;
    case TWait::Choice:
        ready = [&state] { return state.SelectDone.load(); };
        break;
    case TWait::Button:
        ready = [&state] { return !state.WaitFlag; };
        break;
    case TWait::Settle:
        break;
    }
    if (Story) Story->Sleep(milliseconds, ready);
}

TQMBGeneral *TDorazuMain::StoryEngine() {
    return Story ? Story->Engine.load() : nullptr;
}

bool TDorazuMain::StopRequested() {
    return Story && Story->StopRequested();
}

void TDorazuMain::ChainFileStarting(const std::string &file) {
    // A name the chain can't read would only make a save that is refused at the next start.
    const bool keepable = TProgressSave::Keepable(file);
    // In one hand-over: the story thread waits in it, so the story state holds still meanwhile.
    DoSync([&] {
        if (keepable)
            Record->FileStart = Record->Snapshot(file);
        else
            Record->FileStart.reset();
        Progress->Keep();
    });
}

// --- the picture screen, music and event messages ---

void TDorazuMain::PictureShow(const std::string &file) {
    QImage picture;
    if (LoadBitmap(file, picture)) {
        MainScreen->SetPicture(picture);
        Record->Scene.Picture = file;
    } else {
        ShowMessage(CannotOpen(file), this);
    }
}

void TDorazuMain::MIDIPlayerRequest(const std::string &name) {
    Record->Scene.Tune = name;
    Music->Request(name);
}

void TDorazuMain::ShowEventMessage(const std::string &text) {
    if (!Story) return;
    Record->Story.ClickFlag = false;
    // The story waited for the last message to end before it asked for this one.
    delete EventThread;
    EventThread = new TEventMessage(*Story, Record->Story, *this, text, this);
    connect(EventThread, &QThread::finished, this, &TDorazuMain::EventMessageDone);
    EventThread->start();
    Record->Story.MessageBusy = true;
    // Brought back if the player minimised it since.
    ShowMessageViews();
}

void TDorazuMain::EventMessageDone() {
    Record->Story.MessageBusy = false;
    if (Story) Story->Nudge();
}

TPageRest TDorazuMain::ShowPage(const std::string &text) {
    const TTextFont font = MainMessage->TextFont;
    std::string rest = MessageViews().ShowPage(text);
    if (PageLog) PageLog->Drawn(text, rest, font);
    Record->Scene.Page += TPageLog::Consumed(text, rest);
    return {std::move(rest), MainMessage->Waiting};
}

TPageRest TDorazuMain::GoOnPage(const std::string &rest) {
    const TTextFont font = MainMessage->TextFont;
    std::string left = MessageViews().GoOnPage(rest);
    if (PageLog) PageLog->Drawn(rest, left, font);
    Record->Scene.Page += TPageLog::Consumed(rest, left);
    return {std::move(left), MainMessage->Waiting};
}

void TDorazuMain::PageCleared() {
    if (PageLog) PageLog->Cleared();
    // A new page begins in the style the last one ended in: bold and colour carry over, also
    // into the next file's first message.
    TScene &scene = Record->Scene;
    scene.Page.clear();
    scene.Bold = MainMessage->TextFont.Font.bold();
    scene.Coloured = MainMessage->TextFont.Colour != QColor(Qt::white);
}

void TDorazuMain::ClearPage() {
    PageCleared();
    MessageViews().ClearPage();
}

void TDorazuMain::ClickMark(bool on) {
    MessageViews().ClickMark(on);
}

void TDorazuMain::ClickWaitMark(bool on) {
    MessageViews().ClickMark(on);
}

TMessagePair TDorazuMain::MessageViews() const {
    return {*MainMessage, *MessageWindow->WinMessage};
}

void TDorazuMain::SetMessageShow(bool on) {
    if (!on) {
        MainMessage->hide();
        MessageWindow->hide();
        Record->Scene.MessageShow = false;
        return;
    }
    MainMessage->SetBackground(Screen::MessageBackground(MainScreen->Shown()));
    MessageWindow->WinMessage->Clear();
    PageCleared();
    Record->Scene.MessageShow = true;
    Record->Scene.MessageBackground = Record->Scene.Picture;
    ShowMessageViews();
}

void TDorazuMain::SetMessageWindowOn(bool on) {
    Record->Settings.MessageWindowOn = on;
    if (Config) Config->CheckBox1->setChecked(on);
    ShowMessageViews();
}

void TDorazuMain::ShowMessageViews() {
    if (!Record->Scene.MessageShow) return;
    const bool windowOn = Record->Settings.MessageWindowOn;
    MainMessage->setVisible(!windowOn);
    if (windowOn)
        MessageWindow->Kept->Present();
    else
        MessageWindow->hide();
}

// --- the player ---

void TDorazuMain::PlayerClick() {
    Record->Story.ClickFlag = true;
    if (Story) Story->Nudge();
}

void TDorazuMain::MainScreenClick() {
    PlayerClick();
}

bool TDorazuMain::eventFilter(QObject *watched, QEvent *event) {
    if (watched == MainMessage) {
        const TClick click = ClickOf(*MainMessage, *event);
        if (click == TClick::Clicked) MainScreenClick();
        if (click != TClick::None) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TDorazuMain::FileMenuQuitClick() {
    close();
}

void TDorazuMain::infoClick() {
    Information->exec();
}

void TDorazuMain::menu_configClick() {
    Config->move(pos() + QPoint(32, 32));
    Config->show();
    Config->raise();
    Config->activateWindow();
}

void TDorazuMain::StoryFailed(const QByteArray &message) {
    const QString text = TE2Uni::ConvertDirect(message.toStdString());
    // The section that failed never files its letter: its lists come back here.
    PadHold.ReleaseAll();
    auto *box =
        new QMessageBox(QMessageBox::Warning, ApplicationTitle,
                        StoryErrorLead + QStringLiteral("\n\n") + text, QMessageBox::Ok, this);
    box->setObjectName("StoryError");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
    emit StoryFailedShown(text);
}

// --- quitting ---

void TDorazuMain::CloseModalDialogs() {
    // Each closed dialog leaves its modal loop, and with it the hand-over that showed it.
    for (int guard = 0; guard < 16; ++guard) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }
}

void TDorazuMain::closeEvent(QCloseEvent *event) {
    // The threads are joined once every loop has returned (see StopThreads): a join from inside
    // a running hand-over could never end. Here they are only told to stop, and the loops to end.
    if (Story) Story->RequestStop();
    CloseModalDialogs();
    event->accept();
    QCoreApplication::quit();
}
