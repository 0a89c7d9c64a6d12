// The main window's mail pages: their components, the filing of letters and album pictures, the
// buttons and choice drops the story waits for, and the story dialogs. Members of TDorazuMain.

#include "qmb_main.h"

#include "bitmap.h"
#include "droptargets.h"
#include "euc2uni.h"
#include "fonts.h"
#include "keptwin.h"
#include "latefont.h"
#include "letterscroll.h"
#include "qmb_select.h"
#include "resdialog.h"
#include "showmessage.h"
#include "sndaccept.h"
#include "snddialog.h"
#include "tabcue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

namespace {

// A scroll box that follows the size of what it holds.
QScrollArea *ScrollBox(QWidget *parent, const char *name, QRect geometry, bool horizontal) {
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    scroll->setGeometry(geometry);
    scroll->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded
                                                    : Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(false);
    scroll->setFrameShape(QFrame::NoFrame);
    return scroll;
}

QComboBox *Selector(QWidget *parent, const char *name, QRect geometry, int pixels) {
    auto *select = new QComboBox(parent);
    select->setObjectName(name);
    select->setGeometry(geometry);
    select->setEditable(false);
    // Setting a font makes the box build its list: done when its page is first shown.
    new TLateFont(*select, PixelFont("jis-fixed", pixels));
    return select;
}

// Lists a title without picking it: no item is selected until the player picks one.
void List(QComboBox *select, const std::string &title) {
    const int current = select->currentIndex();
    select->addItem(TE2Uni::ConvertDirect(title));
    select->setCurrentIndex(current);
}

} // namespace

void TDorazuMain::MakePages() {
    const QColor maroon(0x80, 0, 0);

    WriteScroll = ScrollBox(TabWrite, "WriteScroll", QRect(8, 40, 577, 313), false);
    Writeing = new TLetterpad;
    Writeing->setObjectName("Writeing");
    Writeing->setGeometry(0, 0, 573, 129);
    Writeing->BorderLine = maroon;
    WriteScroll->setWidget(Writeing);
    StartWrite = new QPushButton(QStringLiteral("手紙を書く"), TabWrite);
    StartWrite->setObjectName("StartWrite");
    StartWrite->setGeometry(8, 8, 97, 25);
    StartWrite->hide();
    connect(StartWrite, &QPushButton::clicked, this, &TDorazuMain::StartWriteClick);
    SendWrite = new QPushButton(QStringLiteral("手紙を送る"), TabWrite);
    SendWrite->setObjectName("SendWrite");
    SendWrite->setGeometry(488, 8, 97, 25);
    SendWrite->hide();
    connect(SendWrite, &QPushButton::clicked, this, &TDorazuMain::StartWriteClick);

    ReceiveSelect = Selector(TabReceive, "ReceiveSelect", QRect(8, 8, 145, 20), 12);
    connect(ReceiveSelect, &QComboBox::activated, this, &TDorazuMain::ReceiveSelectChange);
    ReceiveScroll = ScrollBox(TabReceive, "ReceiveScroll", QRect(8, 32, 577, 321), false);
    PostLetter = new TLetterpad;
    PostLetter->setObjectName("PostLetter");
    PostLetter->setGeometry(0, 0, 573, 129);
    PostLetter->BorderLine = maroon;
    ReceiveScroll->setWidget(PostLetter);
    ReceiveDone = new QPushButton(QStringLiteral("読み終えたら押してください"), TabReceive);
    ReceiveDone->setObjectName("ReceiveDone");
    ReceiveDone->setGeometry(408, 0, 177, 25);
    ReceiveDone->hide();
    connect(ReceiveDone, &QPushButton::clicked, this, &TDorazuMain::ReceiveDoneClick);

    SendScroll = ScrollBox(TabSend, "SendScroll", QRect(8, 32, 577, 321), false);
    CarbonCopy = new TLetterpad;
    CarbonCopy->setObjectName("CarbonCopy");
    CarbonCopy->setGeometry(0, 0, 573, 129);
    CarbonCopy->BorderLine = maroon;
    SendScroll->setWidget(CarbonCopy);
    SendSelect = Selector(TabSend, "SendSelect", QRect(8, 8, 145, 20), 12);
    connect(SendSelect, &QComboBox::activated, this, &TDorazuMain::SendSelectChange);

    AlbumSelect = Selector(TabAlbum, "AlbumSelect", QRect(8, 8, 145, 19), 11);
    connect(AlbumSelect, &QComboBox::activated, this, &TDorazuMain::AlbumSelectChange);
    AlbumScroll = ScrollBox(TabAlbum, "AlbumScroll", QRect(80, 40, 417, 313), true);
    Album1 = new TImage;
    Album1->setObjectName("Album1");
    Album1->setGeometry(0, 0, 413, 309);
    Album1->SetStretch(true);
    AlbumScroll->setWidget(Album1);
    AlbumSwitch = new QCheckBox(QStringLiteral("縮小しない"), TabAlbum);
    AlbumSwitch->setObjectName("AlbumSwitch");
    AlbumSwitch->setGeometry(184, 8, 81, 17);
    AlbumSwitch->setChecked(false);
    connect(AlbumSwitch, &QCheckBox::clicked, this, &TDorazuMain::AlbumSwitchClick);

    // A phrase may be dropped on the picture screen, the message view or the writing pad, and
    // anywhere in the letter area around the pad.
    DropTargets = new TDropTargets(
        this, [this](QDragMoveEvent *event) { MainScreenDragOver(event); },
        [this](QDropEvent *event) { MainScreenDragDrop(event); });
    DropTargets->Add(MainScreen);
    DropTargets->Add(MainMessage);
    DropTargets->Add(Writeing);
    DropTargets->AddScrollBox(WriteScroll);

    // The page in front is part of the scene a file hands the next.
    connect(MailManeger, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0) Record->Scene.MailPage = std::uint32_t(index);
    });
    TabCue = new TTabCue(*MailManeger);
    LetterScrolls = new TLetterScrolls(this);
    PadHold.Pair(PostLetter, ReceiveSelect);
    PadHold.Pair(CarbonCopy, SendSelect);
}

// --- the mail pages ---

void TDorazuMain::SetMailVisible(bool visible) {
    MailManeger->setVisible(visible);
    if (visible) MailManeger->raise();
    Record->Scene.MailVisible = visible;
}

void TDorazuMain::ShowReceivePage() {
    MailManeger->setCurrentWidget(TabReceive);
}

// --- the letter pads ---

TLetterpad *TDorazuMain::Pad(TLetterPad pad) const {
    return pad == TLetterPad::Writeing ? Writeing : PostLetter;
}

void TDorazuMain::SetPaper(TLetterPad pad, const std::string &file) {
    QImage paper;
    if (!LoadBitmap(file, paper)) throw TScriptError(file, "the picture can't be loaded");
    PadHold.Hold(Pad(pad));
    Pad(pad)->SetPaper(paper);
    // A new letter opens at its start.
    LetterScrolls->Open(Pad(pad));
}

void TDorazuMain::AddSheet(TLetterPad pad, const std::string &file) {
    QImage sheet;
    if (!LoadBitmap(file, sheet)) throw TScriptError(file, "the picture can't be loaded");
    PadHold.Hold(Pad(pad));
    Pad(pad)->AddSheet(sheet);
    if (pad == TLetterPad::Writeing) LetterScrolls->Follow(Writeing);
}

void TDorazuMain::WriteLetter(TLetterPad pad, const std::string &text) {
    // Hidden while it grows: a shown pad would have its scroll box follow every strip.
    TLetterpad *letterpad = Pad(pad);
    PadHold.Hold(letterpad);
    letterpad->hide();
    letterpad->WriteText(text);
    letterpad->show();
    // The writing desk follows the phrases as they are added, where the player looks; a received
    // letter stays where the player reads it, from its start.
    if (pad == TLetterPad::Writeing) LetterScrolls->Follow(Writeing);
}

void TDorazuMain::ShowLetter(TLetterpad *pad, const std::string &header, const std::string &body,
                             const std::string &footer) {
    // A missing picture is told once; the letter is drawn with what could be loaded.
    QImage headerPicture, footerPicture;
    const bool loaded = LoadBitmap(header, headerPicture) && LoadBitmap(footer, footerPicture);
    if (!loaded) ShowMessage(QStringLiteral("BMP ファイルがオープンできません"), this);
    pad->hide();
    pad->SetPaper(headerPicture);
    pad->WriteText(body);
    pad->AddSheet(footerPicture);
    pad->show();
    LetterScrolls->Open(pad);
}

// --- filing ---

void TDorazuMain::AddAlbum(const std::string &file, const std::string &title) {
    if (!Record->FileAlbum({title, file})) return;
    // Album titles are script text like letter titles: EUC-JP, whatever the desktop's locale.
    List(AlbumSelect, title);
}

void TDorazuMain::AddReceivedLetter(const std::string &body, const std::string &title,
                                    const std::string &header, const std::string &footer) {
    // Filing is the section's last act on its pad.
    PadHold.ReleaseAll();
    if (!TPlayRecord::File(Record->Received, {title, header, footer, body})) return;
    List(ReceiveSelect, title);
}

void TDorazuMain::AddSentLetter(const std::string &body, const std::string &title,
                                const std::string &header, const std::string &footer) {
    PadHold.ReleaseAll();
    if (!TPlayRecord::File(Record->Sent, {title, header, footer, body})) return;
    List(SendSelect, title);
}

void TDorazuMain::ReceiveSelectChange(int index) {
    if (index < 0 || std::size_t(index) >= Record->Received.size()) return;
    const TFiledLetter &letter = Record->Received[std::size_t(index)];
    ShowLetter(PostLetter, letter.Header, letter.Body, letter.Footer);
}

void TDorazuMain::SendSelectChange(int index) {
    if (index < 0 || std::size_t(index) >= Record->Sent.size()) return;
    const TFiledLetter &letter = Record->Sent[std::size_t(index)];
    ShowLetter(CarbonCopy, letter.Header, letter.Body, letter.Footer);
}

void TDorazuMain::AlbumSelectChange(int index) {
    if (index < 0 || std::size_t(index) >= Record->Album.size()) return;
    const std::string &file = Record->Album[std::size_t(index)].File;
    QImage picture;
    if (LoadBitmap(file, picture))
        Album1->SetPicture(picture);
    else
        ShowMessage(CannotOpen(file), this);
}

void TDorazuMain::AlbumSwitchClick() {
    // Checked: the picture at its own size from the top left, scrolled; else made to fit, in its
    // own proportions.
    const bool full = AlbumSwitch->isChecked();
    Album1->setFixedSize(full ? QSize(640, 480) : QSize(413, 309));
    Album1->SetStretch(!full);
}

// --- the choice palette ---

void TDorazuMain::ClearItems() {
    Selecter->ClearItems();
}

void TDorazuMain::AddItem(std::int32_t value, const std::string &text) {
    Selecter->AddItem(text, value);
}

void TDorazuMain::ShowSelecter() {
    // Beside the buttons of the letter pages rather than over them: the second click of a double
    // click on the button that brought the choice would land on a tile.
    QRect place(pos() + QPoint(64, 64), Selecter->size());
    if (MailManeger->isVisible())
        for (const QWidget *button : {StartWrite, SendWrite, ReceiveDone}) {
            const QRect covered(button->mapToGlobal(QPoint(0, 0)), button->size());
            if (place.intersects(covered)) place.moveLeft(covered.right() + 16);
        }
    Selecter->move(place.topLeft());
    Selecter->Kept->Present();
}

// --- buttons the story waits for ---

// The story keeps whichever page is in front; the tab of the button's page is cued instead.
void TDorazuMain::ShowStartWrite() {
    StartWrite->show();
    TabCue->Cue(TabWrite);
}

void TDorazuMain::ShowSendWrite() {
    SendWrite->show();
    TabCue->Cue(TabWrite);
}

void TDorazuMain::ShowReadDone() {
    ReceiveDone->show();
    TabCue->Cue(TabReceive);
}

void TDorazuMain::StartWriteClick() {
    Record->Story.WaitFlag = false;
    StartWrite->hide();
    SendWrite->hide();
    if (Story) Story->Nudge();
}

void TDorazuMain::ReceiveDoneClick() {
    Record->Story.WaitFlag = false;
    ReceiveDone->hide();
    if (Story) Story->Nudge();
}

// --- choice drops ---

void TDorazuMain::MainScreenDragOver(QDragMoveEvent *event) {
    event->acceptProposedAction();
}

void TDorazuMain::MainScreenDragDrop(QDropEvent *event) {
    // A drag started on a tile's rim carries no value: nothing is chosen and the palette stays.
    const QMimeData *data = event->mimeData();
    if (!data || !data->hasFormat(TSelecter::ChoiceMime)) {
        event->ignore();
        return;
    }
    bool number = false;
    const std::int32_t value = data->data(TSelecter::ChoiceMime).toInt(&number);
    if (!number) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    Choose(value);
}

void TDorazuMain::Choose(std::int32_t value) {
    Record->Story.SelectValue = value;
    Record->Story.SelectDone = true;
    if (Story) Story->Nudge();
    Selecter->hide();
}

// --- the story dialogs: each is made anew and shown modally inside the story's hand-over ---

void TDorazuMain::ShowReceiveDialog() {
    delete LastReceiveDialog;
    LastReceiveDialog = new TReceiveDialog(this);
    LastReceiveDialog->exec();
}

void TDorazuMain::ShowSendDialog() {
    delete LastSendDialog;
    LastSendDialog = new TSendDialog(this);
    LastSendDialog->exec();
}

int TDorazuMain::ShowSendAccept() {
    delete LastSendAccept;
    LastSendAccept = new TDoSendAccept(this);
    return LastSendAccept->exec();
}
