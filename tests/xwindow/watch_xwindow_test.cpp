// An author's run with --watch in a real X session: the page in view edited and saved is on the
// screen within a second, in the window where it stood; the window manager's close in the middle
// of a reload ends the game at once and cleanly.

#include "session.h"

#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

class Watching : public TRealGameTest {
protected:
    QRect Message;

    // The game started with --watch on a page of the text, and its message window found.
    void Begin(const std::string &page) {
        Dir.Write("title.mle", Script(page));
        ASSERT_TRUE(Session.StartGame(Dir, QProcessEnvironment::systemEnvironment(), {"--watch"}));
        ASSERT_TRUE(Session.WaitFor([&] { return Session.FindWindow("Story message", Message); },
                                    60000));
        ASSERT_TRUE(Session.WaitFor([&] { return WhitePixels(Session.Shot(Message)) > 0; }));
    }
    static std::string Script(const std::string &page) {
        return "<ml_event><picture sky.bmp><meswinon>" + page + "</ml_event><fileread end>";
    }
};

TEST_F(Watching, TheSavedPageIsOnTheScreenWithinASecond) {
    Begin("あ");
    const int before = WhitePixels(Session.Shot(Message));
    const QRect stood = Message;

    QElapsedTimer timer;
    timer.start();
    Dir.Write("title.mle", Script("月の見える町から、はじめてお便りします。"));
    // Twenty characters' ink against one and the wait mark: the new page, not the old.
    ASSERT_TRUE(Session.WaitFor(
        [&] { return WhitePixels(Session.Shot(Message)) > 4 * before; }, 3000))
        << WhitePixels(Session.Shot(Message)) << " white pixels against " << before;
    EXPECT_LT(timer.elapsed(), 1000);
    QRect now;
    ASSERT_TRUE(Session.FindWindow("Story message", now));
    EXPECT_EQ(now, stood) << "the window stays where it is";

    Session.Run("wmctrl", {"-c", "Lunaletta for Tovex"});
    EXPECT_TRUE(Session.Game.waitForFinished(5000));
    EXPECT_EQ(Session.Game.exitCode(), 0);
}

TEST_F(Watching, TheWindowManagersCloseDuringAReloadEndsTheGameWithinASecond) {
    Begin("あ");
    Dir.Write("title.mle", Script("い"));
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(Session.Run("wmctrl", {"-c", "Lunaletta for Tovex"}));
    EXPECT_TRUE(Session.Game.waitForFinished(5000));
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_EQ(Session.Game.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Session.Game.exitCode(), 0);
    const QString said = QString::fromUtf8(Session.Game.readAllStandardError());
    EXPECT_FALSE(said.contains("QThread")) << said.toStdString();
}

} // namespace
