#include "meswin.h"

#include "QMBFolder.h"
#include "bitmap.h"
#include "euc2uni.h"
#include "image.h"
#include "keptwin.h"
#include "qmb_main.h"
#include "screen.h"
#include "showmessage.h"

#include <utility>

TMessageWindow::TMessageWindow(TDorazuMain &main)
    : QWidget(&main, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowStaysOnTopHint),
      Main(main) {
    setObjectName("MessageWindow");
    setWindowTitle(QStringLiteral("Story message"));
    setFixedSize(ClientSize);
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(12);
    setFont(font);
    // The palette, the message window and the dialogs never keep the program alive.
    setAttribute(Qt::WA_QuitOnClose, false);
    Kept = new TKeptWindow(*this, true);

    WinMessage = new TMessage(this);
    WinMessage->setObjectName("WinMessage");
    WinMessage->move(0, 0);
    WinMessage->installEventFilter(this);

    // Through the folder rule, as every file of the scenario: a link out of it is not read.
    QImage back;
    const std::string refused = TScenarioFolder().Refusal("mesback.bmp");
    if (!refused.empty())
        ShowMessage(TE2Uni::ConvertDirect(refused));
    else if (!LoadBitmap("mesback.bmp", back))
        ShowMessage(QStringLiteral("mesback.bmp がオープンできません"));
    // Without its picture the story is still read, on a dark background of the window's size.
    WinMessage->SetBackground(Screen::MessageWindowBackground(std::move(back)));
    hide();
}

bool TMessageWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == WinMessage) {
        const TClick click = ClickOf(*WinMessage, *event);
        if (click == TClick::Clicked) WinMessageClick();
        if (click != TClick::None) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TMessageWindow::WinMessageClick() {
    Main.PlayerClick();
}
