// The backlog: the pages the player has read, as the message view drew them, in order, the last
// thousand; opened from the menu and by the wheel turned up over a message, closed with Escape;
// and the page in view read out through the views' accessible names.

#include "comforts.h"
#include "game.h"

#include "backlog.h"
#include "euc.h"
#include "meswin.h"
#include "pagelog.h"

#include <gtest/gtest.h>

#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>

#include <vector>

namespace {

// Clicks through the story, keeping what the message view showed at each click: its picture and
// the words drawn since the page was cleared.
struct TShownPage {
    QImage Picture;
    QString Words;
};

TEST(Backlog, HoldsEachPageAsTheMessageViewDrewItInOrder) {
    TGame game;
    // Black under the view: its background is then as plain as the backlog's.
    game.Picture("black.bmp", {632, 401}, Qt::black);
    game.Write("title.mle",
               "<ml_event><picture black.bmp><meswinon><b>ふとじ</b>と<col>いろ</col><br>"
               "まだ<col>つづく<pause>いろのまま</col>で<w>まつ</ml_event>"
               "<ml_event>おなじページ</ml_event>"
               "<ml_event><meswinon>あたらしい</ml_event><fileread end>");
    game.Start();
    TDorazuMain &main = game.Main();
    std::vector<TShownPage> shown;
    qsizetype drawnBefore = 0;
    bool cleared = true;
    for (int click = 0; click < 4; ++click) {
        ASSERT_TRUE(TGame::WaitFor([&] { return MessageWaits(main, TPageWait::Click); }));
        const QString words = game.MainText.mid(drawnBefore);
        if (cleared)
            shown.push_back({main.MainMessage->Shown(), words});
        else
            shown.back() = {main.MainMessage->Shown(), shown.back().Words + words};
        drawnBefore = game.MainText.size();
        // The first page is cleared for the second; the second message goes on on the page the
        // first left; the third switches the display on again, which clears it.
        cleared = click != 1;
        Press(&main, Qt::Key_Space);
    }
    ASSERT_EQ(shown.size(), 3u);

    const auto &pages = main.PageLog->Pages();
    ASSERT_EQ(pages.size(), shown.size());
    for (std::size_t row = 0; row < pages.size(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(TPageLog::Words(pages[row]).remove('\n'), shown[row].Words);
        EXPECT_EQ(main.Backlog->PageImage(int(row)),
                  shown[row].Picture.convertToFormat(QImage::Format_RGB32));
    }
    EXPECT_EQ(TPageLog::Words(pages[0]), "ふとじといろ\nまだつづく");
    EXPECT_EQ(main.MainMessage->accessibleName(), "あたらしい");
    EXPECT_EQ(game.MessageWindow().WinMessage->accessibleName(), "あたらしい");
}

TEST(Backlog, KeepsTheLastThousandPages) {
    QWidget mainView, windowView;
    TPageLog log(mainView, windowView, nullptr);
    TBacklog backlog(mainView, log);
    for (int page = 1; page <= 1005; ++page) {
        const std::string text = Euc("ページ") + std::to_string(page);
        log.Drawn(text, "", TTextFont{});
        log.Cleared();
    }
    ASSERT_EQ(log.Pages().size(), TPageLog::Capacity);
    EXPECT_EQ(TPageLog::Words(log.Pages().front()), "ページ6");
    EXPECT_EQ(TPageLog::Words(log.Pages().back()), "ページ1005");
    EXPECT_EQ(mainView.accessibleName(), "ページ1005");
    backlog.Open();
    const QWidget *pages = backlog.BacklogScroll->widget();
    EXPECT_EQ(pages->height(), 1000 * (137 + TBacklog::PageGap) - TBacklog::PageGap);
    // It opens at the newest page.
    const QScrollBar *bar = backlog.BacklogScroll->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
}

// The menu item and the wheel turned up over either message view open it, the wheel over the
// picture screen does not; Escape closes it; it turns no page.
TEST(Backlog, OpensFromTheMenuAndTheWheelAndClosesWithEscape) {
    TGame game;
    game.Write("title.mle", "<ml_event><meswinon>よんで</ml_event><fileread end>");
    game.Start();
    TDorazuMain &main = game.Main();
    ASSERT_TRUE(TGame::WaitFor([&] { return MessageWaits(main, TPageWait::Click); }));
    auto *menuItem = main.findChild<QAction *>("menu_log");
    ASSERT_NE(menuItem, nullptr);
    EXPECT_TRUE(main.menuBar()->actions().contains(menuItem));

    struct Case {
        const char *way;
        std::function<void()> open;
        bool opens;
    };
    const Case cases[] = {
        {"the menu", [&] { menuItem->trigger(); }, true},
        {"the wheel over the message view", [&] { Turn(main.MainMessage, 120); }, true},
        {"the wheel over the message window", [&] { Turn(game.MessageWindow().WinMessage, 120); },
         true},
        {"the wheel over the picture screen", [&] { Turn(main.MainScreen, 120); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.way);
        c.open();
        EXPECT_EQ(main.Backlog->isVisible(), c.opens);
        EXPECT_EQ(main.Backlog->PageImage(0).isNull(), false);
        Press(main.Backlog, Qt::Key_Escape);
        EXPECT_FALSE(main.Backlog->isVisible());
    }
    EXPECT_FALSE(main.Record->Story.ClickFlag);
    EXPECT_TRUE(MessageWaits(main, TPageWait::Click));
}

} // namespace
