// The story thread: the chain of files on its own thread, the hand-over to the event loop, errors
// passed back, and stopping while the story waits for the player.

#include "StoryThread.h"
#include "scenario_dir.h"
#include "threaded_player.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <functional>
#include <numeric>
#include <thread>
#include <vector>

namespace {

class StoryThread : public testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "runner_tests";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }

    // Runs the event loop until the condition holds or the time is up.
    static bool ProcessUntil(const std::function<bool()> &condition, int milliseconds = 5000) {
        QElapsedTimer timer;
        timer.start();
        while (!condition() && timer.elapsed() < milliseconds) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(2);
        }
        return condition();
    }

    static bool Recorded(const TThreadedPlayer &player, const std::string &line) {
        const auto lines = player.Transcript();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    TScenarioDir Dir;
    TThreadedPlayer Player;
};

TEST_F(StoryThread, RunsTheChainAndWaitsForTheEventLoop) {
    Dir.Write("title.mle", "<ml_event><picture a.bmp>はじめ</ml_event><fileread next.mle>");
    Dir.Write("next.mle", "<ml_event>おわり</ml_event><fileread end>");
    TStory story(Player);
    Player.Story = &story;
    story.start();

    // No event loop runs yet: the first hand-over stays queued and the story waits for it.
    QThread::msleep(300);
    EXPECT_TRUE(Player.Transcript().empty());
    EXPECT_FALSE(story.isFinished());

    ASSERT_TRUE(ProcessUntil([&] { return story.isFinished(); }));
    EXPECT_EQ(Player.Transcript(),
              (std::vector<std::string>{"mail pages hidden", "picture a.bmp", "message はじめ",
                                        "read", "mail pages hidden", "message おわり", "read"}));
    EXPECT_EQ(story.LastError(), "");
    EXPECT_EQ(story.Engine.load(), nullptr);
}

TEST_F(StoryThread, EndsTheRunOnAnErrorFromTheGuiThread) {
    Dir.Write("title.mle", "<ml_receive>text</ml_receive><fileread end>");
    Player.MissingFiles = {"header.bmp"};
    TStory story(Player);
    Player.Story = &story;
    story.start();
    ASSERT_TRUE(ProcessUntil([&] { return story.isFinished(); }));
    EXPECT_EQ(story.LastError(), "title.mle:1: header.bmp: the picture can't be loaded");
    EXPECT_FALSE(Recorded(Player, "postletter write text"));
}

TEST_F(StoryThread, EndsTheRunOnAMissingFile) {
    TStory story(Player);
    Player.Story = &story;
    story.start();
    ASSERT_TRUE(ProcessUntil([&] { return story.isFinished(); }));
    EXPECT_EQ(story.LastError(),
              "title.mle: can't open the script file: No such file or directory");
}

TEST_F(StoryThread, StopsWhileTheStoryWaitsForThePlayer) {
    struct Case {
        const char *script;
        const char *waiting; // the last line before the story waits
    };
    const Case cases[] = {
        {"<ml_event>text</ml_event>", "message text"},
        {"<ml_event><clickwait></ml_event>", "mail pages hidden"},
        {"<ml_event><select a><item 1>x</item></select></ml_event>", "choices 1 x"},
        {"<ml_receive><readdone></ml_receive>", "postletter paper header.bmp"},
        {"<ml_send>letter</ml_send>", "notice 読んだら返事を書いてあげましょう"},
    };
    for (const Case &c : cases) {
        TScenarioDir dir;
        dir.Write("title.mle", c.script);
        TThreadedPlayer player;
        player.Answers = false;
        TStory story(player);
        player.Story = &story;
        story.start();
        ASSERT_TRUE(ProcessUntil([&] { return Recorded(player, c.waiting); })) << c.script;
        QThread::msleep(150); // well into the wait

        EXPECT_TRUE(story.Stop(500)) << c.script;
        EXPECT_EQ(story.LastError(), "") << c.script;
    }
}

TEST_F(StoryThread, DropsAQueuedHandOverWhenStopped) {
    Dir.Write("title.mle", "<ml_event><picture a.bmp></ml_event>");
    TStory story(Player);
    Player.Story = &story;
    story.start();
    QThread::msleep(100); // the story waits for the loop to take its first hand-over

    EXPECT_TRUE(story.Stop(500));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Player.Transcript().empty()); // the cancelled operation never ran
}

TEST_F(StoryThread, RunsAHandOverFromTheGuiThreadAtOnce) {
    TStory story(Player);
    bool ran = false;
    story.DoSync([&] { ran = true; });
    EXPECT_TRUE(ran);
}

// The story and the event message thread hand over at the same time: each operation runs once,
// on the GUI thread, and each thread's own operations in the order it handed them over.
TEST_F(StoryThread, HandOversFromTwoThreadsRunOnceEachInTheirOrder) {
    TStory story(Player);
    constexpr int count = 200;
    const QThread *gui = QThread::currentThread();
    std::vector<int> ran[2]; // touched on the GUI thread only
    std::atomic<int> total{0};
    std::atomic<bool> offGui{false};
    const auto handOver = [&](int thread) {
        try {
            for (int at = 0; at < count; ++at)
                story.DoSync([&, thread, at] {
                    offGui = offGui || QThread::currentThread() != gui;
                    ran[thread].push_back(at);
                    ++total;
                });
        } catch (const TStoryStopped &) {
            // The test failed and stopped the story; its expectations say what went wrong.
        }
    };
    std::thread first(handOver, 0), second(handOver, 1);
    const bool all = ProcessUntil([&] { return total == 2 * count; });
    story.RequestStop();
    first.join();
    second.join();

    ASSERT_TRUE(all) << total << " of " << 2 * count << " hand-overs ran";
    EXPECT_FALSE(offGui);
    std::vector<int> inOrder(count);
    std::iota(inOrder.begin(), inOrder.end(), 0);
    EXPECT_EQ(ran[0], inOrder);
    EXPECT_EQ(ran[1], inOrder);
}

} // namespace
