// The message window: its form, its background picture, and its click.

#include "game.h"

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

} // namespace
