// The message window: its form, its background picture, and its click.

#include "game.h"

#include "keptwin.h"
#include "qmb_select.h"

#include <QWindow>

#include <gtest/gtest.h>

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

// A click sets the flag even when nothing waits for it; the waiting side clears it first.
TEST(MessageWindow, AClickSetsTheClickFlag) {
    TGame game;
    game.Write("title.mle", "<fileread end>");
    game.Start();
    EXPECT_FALSE(game.Main().StoryState.ClickFlag);
    TGame::Click(game.MessageWindow().WinMessage);
    EXPECT_TRUE(game.Main().StoryState.ClickFlag);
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

} // namespace
