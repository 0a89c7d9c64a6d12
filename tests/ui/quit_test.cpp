// Quitting while the story waits for the player: closing the main window stops and joins the
// story thread and the event message thread within a second, from every kind of wait.

#include "game.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

namespace {

std::string Pauses(int count) {
    std::string title = "<ml_event>";
    for (int at = 0; at < count; ++at)
        title += "あ<w>";
    return title + "</ml_event>";
}

TEST(Quit, EndsEveryThreadWithinASecondFromEachWait) {
    struct Case {
        const char *wait;
        std::string title;
        std::function<bool(TGame &)> waiting; // true once the story has reached the wait
    };
    const Case cases[] = {
        {"event message", "<ml_event>読んで</ml_event>",
         [](TGame &game) { return game.MainText.contains("読んで"); }},
        {"click wait", "<ml_event><clickwait></ml_event>",
         [](TGame &game) {
             return !game.Main().MailManeger->isVisible() && game.Main().isVisible();
         }},
        {"choice in an event", "<ml_event><select a><item 1>x</item></select></ml_event>",
         [](TGame &game) { return game.Main().Selecter->isVisible(); }},
        {"modal box", "<ml_event><picture nothere.bmp></ml_event>",
         [](TGame &) { return QApplication::activeModalWidget() != nullptr; }},
        {"a page of 300 pauses", Pauses(300),
         [](TGame &game) { return game.MainText.contains("あ"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.wait);
        TGame game({.AnswerBoxes = false});
        game.Write("title.mle", c.title);
        game.Start();

        // Closed from the event loop, as the window manager's close arrives, which may be a modal
        // box's loop inside the story's hand-over: a timer looks for the wait from any loop.
        QElapsedTimer timer;
        QTimer watcher;
        watcher.setInterval(5);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (timer.isValid() || !c.waiting(game)) return;
            timer.start();
            game.Main().close();
        });
        watcher.start();
        ASSERT_TRUE(TGame::WaitFor([&] { return timer.isValid() && !game.Main().isVisible(); }));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        game.Forms.reset(); // joins the threads, or ends the process if it can't
        EXPECT_LT(timer.elapsed(), 1000);
        // The close asked the application to quit, which would end the next case's modal loops
        // at once; an application loop run to its end takes the request.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
    }
}

// "Exit" closes the main window like the window manager does.
TEST(Quit, ExitClosesTheMainWindow) {
    TGame game;
    game.Write("title.mle", "<ml_event>読んで</ml_event>");
    game.Start();
    ASSERT_TRUE(TGame::WaitFor([&] { return game.MainText.contains("読んで"); }));
    game.Main().FileMenuQuit->trigger();
    EXPECT_FALSE(game.Main().isVisible());
    EXPECT_TRUE(game.Main().Story->StopRequested());
}

} // namespace
