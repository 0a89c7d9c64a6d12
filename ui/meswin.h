#pragma once

#include "message.h"

#include <QWidget>

class TDorazuMain;

// The message window: a small window that stays on top and shows the story's event messages
// apart from the main window, on a background picture of its own. A click on it turns the page
// like a click on the picture screen.
class TMessageWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize ClientSize{585, 137};

    explicit TMessageWindow(TDorazuMain &main);

    TMessage *WinMessage;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void WinMessageClick();

private:
    TDorazuMain &Main;
};
