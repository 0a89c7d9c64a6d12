#include "page_shots.h"

#include "QMBFolder.h"
#include "QMBKernel.h"
#include "bitmap.h"
#include "image.h"
#include "letterpad.h"
#include "message.h"
#include "screen.h"

TPageShots::TPageShots(bool messageWindowOn)
    : MessageWindowOn(messageWindowOn), ScreenView(std::make_unique<TImage>()),
      MainMessage(std::make_unique<TMessage>()), WinMessage(std::make_unique<TMessage>()) {
    // Blank until the story shows a picture, in the form's colour, as the main window's.
    ScreenView->setBackgroundRole(QPalette::Button);
    ScreenView->resize(Screen::Area.size());
    MainMessage->PieceDrawn = [this](const QString &piece, QRect cell) {
        LinePitch = cell.height() + TMessage::LineGap;
        Rows[cell.y()] += piece.toStdString();
    };
    // The message window's background, as the window loads it, through the folder rule, and
    // the same dark one in its place when it can't be had.
    QImage back;
    if (!TScenarioFolder().Refusal("mesback.bmp").empty() || !LoadBitmap("mesback.bmp", back))
        back = QImage();
    WinMessage->SetBackground(Screen::MessageWindowBackground(back));
}

TPageShots::~TPageShots() = default;

void TPageShots::PictureShow(const std::string &file) {
    QImage picture;
    if (LoadBitmap(file, picture)) ScreenView->SetPicture(picture);
}

void TPageShots::MessageShow(bool on) {
    MessageShown = on;
    if (!on) return;
    MainMessage->SetBackground(Screen::MessageBackground(ScreenView->Shown()));
    WinMessage->Clear();
    Rows.clear();
}

void TPageShots::PageStyle(bool bold, bool coloured) {
    for (TMessage *view : {MainMessage.get(), WinMessage.get()}) {
        view->TextFont.Font.setBold(bold);
        view->TextFont.Colour = coloured ? QColor(Qt::magenta) : QColor(Qt::white);
    }
}

void TPageShots::DrawPage(const std::string &text) {
    std::string rest = text;
    bool waiting = false;
    ShowPage(rest, waiting);
    while (waiting && !rest.empty())
        GoOnPage(rest, waiting);
}

// The same calls as the event message thread makes through the main window's page halves.
void TPageShots::Lay(const std::string &text, const std::function<void(const TPage &)> &laid) {
    std::string rest = text;
    while (!rest.empty()) {
        bool waiting = false;
        ShowPage(rest, waiting);
        while (waiting)
            GoOnPage(rest, waiting);
        if (!rest.empty()) {
            laid(Page());
            ClearPage();
        }
    }
    // The last page waits for its click with the mark showing, and stays as it was after it.
    Views().ClickMark(true);
    laid(Page());
    Views().ClickMark(false);
}

void TPageShots::ShowPage(std::string &rest, bool &waiting) {
    rest = Views().ShowPage(rest);
    waiting = MainMessage->Waiting;
}

void TPageShots::GoOnPage(std::string &rest, bool &waiting) {
    rest = Views().GoOnPage(rest);
    waiting = MainMessage->Waiting;
}

void TPageShots::ClearPage() {
    Views().ClearPage();
    Rows.clear();
}

TMessagePair TPageShots::Views() const {
    return {*MainMessage, *WinMessage};
}

TPageShots::TPage TPageShots::Page() const {
    TPage page;
    for (const auto &[top, text] : Rows) {
        const size_t row = LinePitch > 0 ? size_t((top - TMessage::Margin) / LinePitch) : 0;
        if (page.Lines.size() <= row) page.Lines.resize(row + 1);
        page.Lines[row] += text;
    }
    if (!Pictures)
        return page;
    if (!MessageShown)
        page.Picture = ScreenView->Shown();
    else if (MessageWindowOn && !WinMessage->size().isEmpty())
        page.Picture = WinMessage->Shown();
    else
        page.Picture = Screen::WithMessage(ScreenView->Shown(), MainMessage->Shown());
    return page;
}

TLetterpad &TPageShots::Pad(TLetterPad pad) {
    std::unique_ptr<TLetterpad> &view = Pads[pad];
    if (!view) {
        view = std::make_unique<TLetterpad>();
        view->BorderLine = QColor(0x80, 0, 0); // maroon, as the main window's pads
        view->PieceDrawn = [this, pad](const QString &piece, QRect cell) {
            PadPitch = cell.height() + TLetterpad::StripGap;
            PadRows[pad][cell.y()] += piece.toStdString();
        };
    }
    return *view;
}

void TPageShots::SetPaper(TLetterPad pad, const std::string &file) {
    PadRows[pad].clear(); // a new letter
    QImage picture;
    if (LoadBitmap(file, picture)) Pad(pad).SetPaper(picture);
}

void TPageShots::AddSheet(TLetterPad pad, const std::string &file) {
    QImage picture;
    if (LoadBitmap(file, picture)) Pad(pad).AddSheet(picture);
}

void TPageShots::WriteLetter(TLetterPad pad, const std::string &text) {
    Pad(pad).WriteText(text);
}

QImage TPageShots::Letter(TLetterPad pad) const {
    const auto found = Pads.find(pad);
    return found == Pads.end() ? QImage() : found->second->Shown();
}

std::vector<std::string> TPageShots::LetterLines(TLetterPad pad) const {
    std::vector<std::string> lines;
    const auto found = PadRows.find(pad);
    if (found == PadRows.end()) return lines;
    int previous = 0;
    for (const auto &[top, text] : found->second) {
        // A ruled line the pen passed without writing lies between two written ones.
        if (!lines.empty() && PadPitch > 0)
            for (int skipped = (top - previous + PadPitch / 2) / PadPitch; skipped > 1; --skipped)
                lines.emplace_back();
        lines.push_back(text);
        previous = top;
    }
    return lines;
}
