#pragma once

#include "message.h"

#include <QWidget>

class TDorazuMain;
class TKeptWindow;

// The message window: a small window that stays on top and shows the story's event messages
// apart from the main window, on a background picture of its own. A click on it turns the page
// like a click on the picture screen. It belongs to the main window and can't be closed apart
// from it.
class TMessageWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize ClientSize{585, 137};

    explicit TMessageWindow(TDorazuMain &main);

    TMessage *WinMessage;
    TKeptWindow *Kept; // shows it; keeps it with the main window

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void WinMessageClick();

private:
    TDorazuMain &Main;
};
