// The game window in a real X session: its client area and the message window on screen, and
// quitting through the window manager from every kind of wait.

#include "session.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

std::string Pauses(int count) {
    std::string text;
    for (int at = 0; at < count; ++at)
        text += "あ<w>";
    return text;
}

class RealWindow : public TRealGameTest {
protected:

    // Waits for the main window; its client area is its lowest 401 rows, under the menu bar.
    bool MainWindow(QRect &client) {
        QRect main;
        if (!Session.WaitFor([&] { return Session.FindWindow("Lunaletta for Tovex", main); },
                             60000)) {
            Session.Run("wmctrl", {"-l"});
            ADD_FAILURE() << "no main window on display " << Session.Display << "; the game said: "
                          << Session.Game.readAllStandardError().toStdString()
                          << "; windows: " << Session.Output.toStdString() << "; game state "
                          << Session.Game.state();
            return false;
        }
        client = QRect(main.x(), main.bottom() + 1 - 401, main.width(), 401);
        return true;
    }
};

// The window is the picture screen: exactly 630 × 401 pixels of the scene's picture, the menu bar
// above it; the message window stands apart with the page drawn on its background.
TEST_F(RealWindow, ShowsA630By401ClientAreaAndTheMessageWindowWithText) {
    Dir.Write("title.mle", "<ml_event><picture sky.bmp><meswinon>月の見える町から、"
                           "はじめてお便りします。</ml_event><fileread end>");
    ASSERT_TRUE(Session.StartGame(Dir));
    QRect client, message;
    ASSERT_TRUE(MainWindow(client));
    ASSERT_TRUE(Session.WaitFor([&] { return Session.FindWindow("Story message", message); }));
    EXPECT_EQ(message.size(), QSize(585, 137));

    QImage window;
    ASSERT_TRUE(Session.WaitFor([&] {
        window = Session.Shot(client.adjusted(0, -40, 0, 0));
        return CountColour(window, Sky) == 630 * 401;
    })) << "sky pixels: "
        << CountColour(window, Sky) << " in a window " << client.width() << " wide";
    EXPECT_EQ(client.width(), 630);
    EXPECT_EQ(CountColour(window.copy(0, 0, window.width(), 40), Sky), 0) << "the menu bar";

    QImage page;
    ASSERT_TRUE(Session.WaitFor([&] {
        page = Session.Shot(message);
        return WhitePixels(page) > 100;
    })) << "no text on the message window";
    EXPECT_GT(CountColour(page, MessageBack), 585 * 137 / 2);

    Keep(Session.Shot(client.adjusted(-8, -70, 8, 8)), "main-window.png");
    Keep(Session.Shot(message.adjusted(-8, -30, 8, 8)), "message-window.png");
    Session.Run("wmctrl", {"-c", "Lunaletta for Tovex"});
    EXPECT_TRUE(Session.Game.waitForFinished(5000));
}

// Closed by the window manager, the game ends with status 0 within a second from every wait (a
// pause of the message window's page too), and
// Qt has nothing to say about a thread destroyed while running.
TEST_F(RealWindow, TheWindowManagersCloseEndsTheGameFromEveryWait) {
    struct Case {
        const char *wait;
        std::string title;
        const char *window; // the window that shows the wait has been reached
        bool openNotice;    // press the notice's first button on the way
        bool sky = false;   // the wait shows nothing of its own: the sky before it is on screen
    };
    const Case cases[] = {
        {"event message", "<ml_event><meswinon>読んで</ml_event>", "Story message", false},
        {"click wait", "<ml_event><picture sky.bmp><clickwait></ml_event>", nullptr, false, true},
        {"choice", "<ml_event><select a><item 1>x</item></select></ml_event>", "選択肢をドラッグ",
         false},
        {"read-done button", "<ml_receive>手紙<readdone></ml_receive>", nullptr, true},
        {"modal notice", "<ml_receive>手紙</ml_receive>", "^Lunaletta$", false},
        {"modal box", "<ml_event><picture nothere.bmp></ml_event>", "^Lunaletta$", false},
        {"a page of 300 pauses", "<ml_event><meswinon>" + Pauses(300) + "</ml_event>",
         "Story message", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.wait);
        TScenarioDir dir;
        WritePicture(dir, "shuter01.bmp", {573, 129}, QColor(0x80, 0x80, 0x80));
        WritePicture(dir, "mesback.bmp", {585, 137}, MessageBack);
        WritePicture(dir, "header.bmp", {573, 48}, QColor(0xF0, 0xF0, 0xE0));
        WritePicture(dir, "sky.bmp", {640, 480}, Sky);
        dir.Write("title.mle", c.title);
        QProcess &game = Session.Game;
        ASSERT_TRUE(Session.StartGame(dir));
        QRect client, window;
        ASSERT_TRUE(MainWindow(client));
        if (c.sky) {
            ASSERT_TRUE(
                Session.WaitFor([&] { return CountColour(Session.Shot(client), Sky) > 0; }));
        }
        if (c.window) {
            ASSERT_TRUE(Session.WaitFor([&] { return Session.FindWindow(c.window, window); }));
        }
        if (c.openNotice) {
            ASSERT_TRUE(Session.WaitFor([&] { return Session.FindWindow("^Lunaletta$", window); }));
            Session.Run("xdotool", {"key", "Return"});
            ASSERT_TRUE(
                Session.WaitFor([&] { return !Session.FindWindow("^Lunaletta$", window); }));
        }

        QElapsedTimer timer;
        timer.start();
        ASSERT_TRUE(Session.Run("wmctrl", {"-c", "Lunaletta for Tovex"}));
        EXPECT_TRUE(game.waitForFinished(5000));
        EXPECT_LT(timer.elapsed(), 1000);
        EXPECT_EQ(game.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(game.exitCode(), 0);
        const QString said = QString::fromUtf8(game.readAllStandardError());
        EXPECT_FALSE(said.contains("QThread")) << said.toStdString();
        EXPECT_FALSE(said.contains("did not stop")) << said.toStdString();
    }
}

} // namespace
