#pragma once

#include <QWidget>

class QScrollArea;
class TPageLog;
class TBacklogPages;

// The backlog: a window that lists the event pages the player has read in this run, oldest first
// and newest at the bottom, where it opens. Each page is drawn as the message view drew it, on a
// plain background. Escape closes it; it belongs to the main window and goes with it.
class TBacklog : public QWidget {
    Q_OBJECT

public:
    static constexpr int PageGap = 6;
    static inline const QColor Background{0, 0, 0};

    TBacklog(QWidget &owner, const TPageLog &log);

    QScrollArea *BacklogScroll;

    // Shows the window scrolled to the newest page.
    void Open();
    // The page drawn at the row; for tests and for the view, which draws only what is in sight.
    QImage PageImage(int row) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    const TPageLog &Log;
    TBacklogPages *Pages;
};
