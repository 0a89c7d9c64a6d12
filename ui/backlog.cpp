/*
 * Shows the logged pages, one under another, in a window with a scroll area. TBacklogPages sizes
 * itself from the number of pages and paints only the rows that its paint rectangle touches. Each
 * row is rendered by TBacklog::PageImage from the log, with the backlog's Background. TBacklog
 * refits the pages whenever the log emits Added, and Open scrolls to the newest page at the
 * bottom. Escape hides the window rather than closing it.
 */
#include "backlog.h"

#include "message.h"
#include "pagelog.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

// The pages one under another. Only those in sight are drawn, each when it is painted, so a
// thousand pages cost their text and not their pictures.
class TBacklogPages : public QWidget {
public:
    TBacklogPages(const TBacklog &backlog, const TPageLog &log) : Backlog(backlog), Log(log) {}

    static int Pitch() { return TMessage::DesignSize.height() + TBacklog::PageGap; }

    void Fit() {
        const int rows = int(Log.Pages().size());
        // n pages need n page heights and n-1 gaps; with an empty log the max keeps the height at
        // 1 instead of minus one gap.
        setFixedSize(TMessage::DesignSize.width(), std::max(1, rows * Pitch() - TBacklog::PageGap));
    }

protected:
    void paintEvent(QPaintEvent *event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().color(QPalette::Window));
        const int rows = int(Log.Pages().size());
        // A paint rectangle from one Pitch plus 5 down to two Pitches paints rows 1 and 2; with an
        // empty log, last is -1 and no row is drawn.
        const int first = std::max(0, event->rect().top() / Pitch());
        const int last = std::min(rows - 1, event->rect().bottom() / Pitch());
        for (int row = first; row <= last; ++row)
            painter.drawImage(0, row * Pitch(), Backlog.PageImage(row));
    }

private:
    // Referenced, not owned: the backlog and the log must outlive this widget.
    const TBacklog &Backlog;
    const TPageLog &Log;
};

// Stays on top, above the message window, which would otherwise cover the pages.
TBacklog::TBacklog(QWidget &owner, const TPageLog &log)
    : QWidget(&owner, Qt::Dialog | Qt::WindowStaysOnTopHint), Log(log) {
    setObjectName("Backlog");
    setWindowTitle(QStringLiteral("ログ"));
    // Closing the backlog never counts toward quitting the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    BacklogScroll = new QScrollArea(this);
    BacklogScroll->setObjectName("BacklogScroll");
    BacklogScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    BacklogScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    BacklogScroll->setFrameShape(QFrame::NoFrame);
    Pages = new TBacklogPages(*this, Log);
    Pages->setObjectName("BacklogPages");
    Pages->Fit();
    BacklogScroll->setWidget(Pages);
    const int width =
        TMessage::DesignSize.width() + BacklogScroll->verticalScrollBar()->sizeHint().width();
    // Three pages tall, the last page's gap included.
    const int height = 3 * TBacklogPages::Pitch();
    BacklogScroll->setGeometry(0, 0, width, height);
    setFixedSize(width, height);
    connect(&Log, &TPageLog::Added, this, [this] {
        Pages->Fit();
        Pages->update();
    });
    hide();
}

void TBacklog::Open() {
    Pages->Fit();
    show();
    raise();
    activateWindow();
    QScrollBar *bar = BacklogScroll->verticalScrollBar();
    // Set after show, so the range already reflects the refitted pages and the newest page is in
    // sight.
    bar->setValue(bar->maximum());
}

QImage TBacklog::PageImage(int row) const {
    // A row outside the log gives a null image; pages are rendered anew on every call, not kept.
    if (row < 0 || std::size_t(row) >= Log.Pages().size()) return {};
    return TPageLog::Render(Log.Pages()[std::size_t(row)], TMessage::DesignSize, Background);
}

void TBacklog::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}
