// An author's run that follows the folder: a saved script plays again from the start of the file
// being played, with the story as it stood there, within a second; a save the checker finds an
// error in shows the finding and the next good save plays on; quitting during a reload is clean.

#include "comforts.h"
#include "game.h"

#include "meswin.h"
#include "storyrun.h"
#include "watchrun.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>

namespace {

// A first file with a page and a flag set, and a second whose page shows only with the flag set:
// the page seen after a save proves the story went back to the second file's start with its state,
// not to the first file.
struct TWatchedGame : TGame {
    TWatchRun *Watch = nullptr;

    void Begin(const std::string &page) {
        Write("title.mle", "<ml_event><meswinon>はじめ<flagset met></ml_event><fileread second.mle>");
        Second(page);
        Start();
        Watch = new TWatchRun(Main(), *Main().StoryRun);
        ASSERT_TRUE(WaitFor([&] { return Shown() == "はじめ" && MessageWaits(Main(), TPageWait::Click); }));
        Press(&Main(), Qt::Key_Space);
    }
    void Second(const std::string &page) const {
        Write("second.mle",
              "<ml_event><meswinon><flagif met>" + page + "</flagif></ml_event><fileread end>");
    }
    QString Shown() const { return Main().MainMessage->accessibleName(); }
};

TEST(WatchRun, ASavedScriptPlaysAgainFromTheFileBeingPlayedWithinASecond) {
    TWatchedGame game;
    game.Begin("ふるいぺーじ");
    ASSERT_TRUE(TGame::WaitFor([&] { return game.Shown() == "ふるいぺーじ"; }));
    const QPoint place = game.Main().pos();

    QElapsedTimer timer;
    timer.start();
    game.Second("あたらしいぺーじ");
    ASSERT_TRUE(TGame::WaitFor([&] { return game.Shown() == "あたらしいぺーじ"; }, 1000))
        << game.Shown().toStdString();
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_EQ(game.Main().pos(), place);
    EXPECT_TRUE(game.Watch->Finding.isEmpty());
    // It plays on as before: the click ends the page and the story.
    ASSERT_TRUE(TGame::WaitFor([&] { return MessageWaits(game.Main(), TPageWait::Click); }));
    Press(&game.Main(), Qt::Key_Space);
    EXPECT_TRUE(TGame::WaitFor([&] { return game.Main().StoryRun->Over(); }));
}

TEST(WatchRun, ASaveWithAnErrorShowsItsFindingAndTheNextGoodSavePlaysOn) {
    TWatchedGame game;
    game.Begin("ふるいぺーじ");
    ASSERT_TRUE(TGame::WaitFor([&] { return game.Shown() == "ふるいぺーじ"; }));

    game.Write("second.mle", "<ml_event><meswinon>とじていない");
    ASSERT_TRUE(TGame::WaitFor([&] { return !game.Watch->Finding.isEmpty(); }, 1000));
    EXPECT_TRUE(game.Watch->Finding.startsWith("second.mle:1:1: error:"))
        << game.Watch->Finding.toStdString();
    EXPECT_TRUE(TGame::WaitFor([&] { return game.Shown().startsWith("second.mle:1:1"); }));
    // In the message window, where the player reads the story, or over the screen without it.
    EXPECT_TRUE(game.MessageWindow().isVisible() || game.Main().MainMessage->isVisible());
    EXPECT_EQ(game.Main().Story, nullptr) << "the broken file is not run";

    game.Second("なおったぺーじ");
    EXPECT_TRUE(TGame::WaitFor([&] { return game.Shown() == "なおったぺーじ"; }, 1000))
        << game.Shown().toStdString();
    EXPECT_TRUE(game.Watch->Finding.isEmpty());
}

// A file beside the story's (an editor's backup) is no reason to play again.
TEST(WatchRun, AFileTheStoryDoesNotReadChangesNothing) {
    TWatchedGame game;
    game.Begin("ふるいぺーじ");
    ASSERT_TRUE(TGame::WaitFor([&] { return game.Shown() == "ふるいぺーじ"; }));
    QSignalSpy reloaded(game.Watch, &TWatchRun::Reloaded);
    game.Write("second.mle~", "<ml_event>べつ</ml_event>");
    game.Second("あたらしいぺーじ");
    ASSERT_TRUE(TGame::WaitFor([&] { return game.Shown() == "あたらしいぺーじ"; }, 1000));
    EXPECT_EQ(reloaded.count(), 1);
}

// A picture on the screen saved is drawn again at once; the story goes on where it was.
TEST(WatchRun, ASavedPictureOnTheScreenIsDrawnAgain) {
    TGame game;
    game.Picture("sky.bmp", {632, 401}, Qt::blue);
    game.Write("title.mle", "<ml_event><picture sky.bmp><meswinon>そら</ml_event><fileread end>");
    game.Start();
    auto *watch = new TWatchRun(game.Main(), *game.Main().StoryRun);
    ASSERT_TRUE(TGame::WaitFor([&] { return game.Main().MainMessage->accessibleName() == "そら"; }));
    QSignalSpy reloaded(watch, &TWatchRun::Reloaded);
    game.Picture("sky.bmp", {632, 401}, Qt::red);
    EXPECT_TRUE(TGame::WaitFor(
        [&] { return game.Main().MainScreen->Shown().pixelColor(5, 5) == QColor(Qt::red); }, 1000));
    EXPECT_EQ(reloaded.count(), 0);
    EXPECT_TRUE(MessageWaits(game.Main(), TPageWait::Click));
}

TEST(WatchRun, QuittingDuringAReloadEndsEveryThreadWithinASecond) {
    TWatchedGame game;
    game.Begin("ふるいぺーじ");
    ASSERT_TRUE(TGame::WaitFor([&] { return game.Shown() == "ふるいぺーじ"; }));
    game.Second("あたらしいぺーじ");
    ASSERT_TRUE(TGame::WaitFor([&] { return game.Main().StoryRun->Restarting(); }, 1000));
    QElapsedTimer timer;
    timer.start();
    game.Main().close();
    ASSERT_TRUE(TGame::WaitFor([&] { return !game.Main().isVisible(); }));
    game.Forms.reset();
    EXPECT_LT(timer.elapsed(), 1000);
}

} // namespace
