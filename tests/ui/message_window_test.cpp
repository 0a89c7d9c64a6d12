// The message window: its form, its background picture, and its click; the pages of an event
// message in both message views.

#include "game.h"

#include "keptwin.h"
#include "qmb_select.h"

#include <QCheckBox>
#include <QWindow>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(MessageWindow, StaysOnTopWithoutButtonsAtItsFixedSize) {
    TGame game;
    game.Write("title.mle", "<fileread end>");
    game.Start();
    TMessageWindow &window = game.MessageWindow();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Story message"));
    EXPECT_EQ(window.size(), QSize(585, 137));
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_FALSE(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.testAttribute(Qt::WA_QuitOnClose)) << "it never keeps the program alive";
}

// The background is the picture as it stands: a larger one is cut at the window's edge.
TEST(MessageWindow, ShowsItsBackgroundPictureAtItsOwnSize) {
    TGame game({.MessageBack = false});
    game.Picture("mesback.bmp", {700, 200}, QColor(10, 120, 30));
    game.Write("title.mle", "<fileread end>");
    game.Start();
    TMessage *view = game.MessageWindow().WinMessage;
    EXPECT_EQ(view->size(), QSize(700, 200));
    EXPECT_EQ(view->Shown().pixelColor(600, 150), QColor(10, 120, 30));
    EXPECT_EQ(game.MessageWindow().size(), QSize(585, 137));
}

// Without a usable "mesback.bmp" the story is still read: the window's view keeps the window's
// size on a dark background and the page's text is drawn on it in white.
TEST(MessageWindow, FallsBackToADarkBackgroundWithoutItsPicture) {
    for (const char *broken : {"", "BM not a picture"}) {
        SCOPED_TRACE(*broken ? "broken" : "missing");
        TGame game({.MessageBack = false});
        if (*broken) game.Dir.WriteBytes("mesback.bmp", broken);
        game.Write("title.mle", "<ml_event><meswinon>読める字</ml_event><fileread end>");
        game.Start();
        ASSERT_TRUE(TGame::WaitFor([&] { return game.MainText.contains("読める字"); }));
        TMessage *view = game.MessageWindow().WinMessage;
        EXPECT_EQ(view->size(), QSize(585, 137));
        const QImage shown = view->Shown();
        EXPECT_LT(shown.pixelColor(580, 130).lightness(), 64);
        int white = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                white += shown.pixelColor(x, y) == QColor(Qt::white);
        EXPECT_GT(white, 20) << "the text is drawn in white";
    }
}

// A click sets the flag even when nothing waits for it; the waiting side clears it first.
TEST(MessageWindow, AClickSetsTheClickFlag) {
    TGame game;
    game.Write("title.mle", "<fileread end>");
    game.Start();
    EXPECT_FALSE(game.Main().Record->Story.ClickFlag);
    TGame::Click(game.MessageWindow().WinMessage);
    EXPECT_TRUE(game.Main().Record->Story.ClickFlag);
}

// The message window and the palette are the main window's own windows, and showing them brings a
// minimised one back. (The window manager's close, which they refuse, is a real-window test.)
TEST(MessageWindow, ItAndThePaletteBelongToTheMainWindowAndComeBackWhenShown) {
    TGame game;
    game.Write("title.mle", "<fileread end>");
    game.Start();
    TSelecter &palette = *game.Forms->Selecter;
    for (QWidget *window : {static_cast<QWidget *>(&game.MessageWindow()),
                            static_cast<QWidget *>(&palette)}) {
        SCOPED_TRACE(window->objectName().toStdString());
        EXPECT_EQ(window->parentWidget(), &game.Main());
        EXPECT_TRUE(window->isWindow());
        TKeptWindow *kept = window == &palette ? palette.Kept : game.MessageWindow().Kept;
        kept->Present();
        ASSERT_TRUE(TGame::WaitFor([&] { return window->isVisible(); }));
        EXPECT_EQ(window->windowHandle()->transientParent(), game.Main().windowHandle());
        window->setWindowState(Qt::WindowMinimized);
        kept->Present();
        EXPECT_FALSE(window->isMinimized());
        EXPECT_TRUE(window->isVisible());
    }
}

// Each page after the first starts on cleared views: where the first page drew and the second did
// not, both views show their background again. The last page stays in view after its click.
TEST(MessageViews, EachPageStartsOnClearedViewsAndTheLastPageStaysInView) {
    TGame game;
    game.Write("title.mle",
               "<ml_event><meswinon>一頁目の文章はここまでです<pause>二</ml_event><fileread end>");
    game.Start();
    TMessage *views[] = {game.Main().MainMessage, game.MessageWindow().WinMessage};
    std::vector<QRect> cells[2];
    for (int view = 0; view < 2; ++view)
        views[view]->PieceDrawn = [&, view](const QString &piece, QRect cell) {
            (view == 0 ? game.MainText : game.WinText) += piece;
            cells[view].push_back(cell);
        };
    ASSERT_TRUE(TGame::WaitFor([&] { return game.WinText.contains("まで"); }));
    const std::vector<QRect> firstPage[2] = {cells[0], cells[1]};
    cells[0].clear();
    cells[1].clear();
    TGame::Click(game.Main().MainScreen);
    ASSERT_TRUE(TGame::WaitFor([&] { return game.WinText.contains("二"); }));

    QImage lastPage[2];
    for (int view = 0; view < 2; ++view) {
        SCOPED_TRACE(views[view]->objectName().toStdString());
        lastPage[view] = views[view]->Shown();
        int compared = 0;
        for (const QRect &cell : firstPage[view]) {
            bool overdrawn = false;
            for (const QRect &second : cells[view])
                overdrawn = overdrawn || second.intersects(cell);
            if (overdrawn) continue;
            ++compared;
            EXPECT_EQ(lastPage[view].copy(cell), views[view]->BackBitmap.copy(cell));
        }
        EXPECT_GE(compared, 8);
    }
    TGame::Click(game.Main().MainScreen);
    ASSERT_TRUE(TGame::WaitFor([&] { return game.Main().Story->isFinished(); }));
    EXPECT_FALSE(game.Main().Record->Story.MessageBusy);
    for (int view = 0; view < 2; ++view)
        EXPECT_EQ(views[view]->Shown(), lastPage[view]) << views[view]->objectName().toStdString();
}

// The message window's view gets every page while the window is hidden: with the switch off, the
// text goes over the picture screen; with the display off, nowhere in view.
TEST(MessageViews, TheWindowsViewGetsEveryPageWhileTheWindowIsHidden) {
    struct Case {
        const char *hidden;
        const char *title;
        bool switchOff;
    };
    const Case cases[] = {
        {"switch off", "<ml_event><meswinon>一頁<pause>二頁</ml_event><fileread end>", true},
        {"display off", "<ml_event><meswinoff>一頁<pause>二頁</ml_event><fileread end>", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hidden);
        TGame game;
        game.Write("title.mle", c.title);
        game.Start();
        if (c.switchOff) game.Forms->Config->CheckBox1->click();
        TMessage *view = game.MessageWindow().WinMessage;
        for (const char *page : {"一頁", "二頁"}) {
            ASSERT_TRUE(TGame::WaitFor([&] { return game.MainText.contains(page); }));
            EXPECT_TRUE(game.WinText.contains(page));
            EXPECT_FALSE(game.MessageWindow().isVisible());
            EXPECT_NE(view->Shown(), view->BackBitmap) << "drawn on the view";
            TGame::Click(game.Main().MainScreen);
        }
        ASSERT_TRUE(TGame::WaitFor([&] { return game.Main().Story->isFinished(); }));
        EXPECT_EQ(game.Main().Story->LastError(), "");
    }
}

} // namespace
