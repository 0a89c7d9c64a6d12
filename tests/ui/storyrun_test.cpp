// The end of the story and starting again: the end is shown and the mail pages come back;
// "はじめから" from each wait stops the threads as quitting does, puts the window back as at
// start-up and plays the story again the same way with the same seed; quitting stays clean from
// skipping, the open backlog and the restart asked or under way.

#include "comforts.h"
#include "game.h"
#include "letters_fixture.h"

#include "backlog.h"
#include "meswin.h"
#include "pagelog.h"
#include "qmb_select.h"
#include "skipper.h"
#include "storyrun.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>

namespace {

QAction *RestartItem(TDorazuMain &main) {
    return main.findChild<QAction *>("menu_restart");
}

// The end: a mark, the pages back in front with the album's last picture, added while they were
// hidden, to be seen; the story thread has ended. A story that ends on an error is not "over".
TEST(StoryRun, TheEndIsShownAndTheMailPagesComeBack) {
    TLetterGame game;
    game.WritePicture("last.bmp", {64, 48}, QColor(200, 30, 30));
    game.Answers.Expect("ReceiveDialog", [](QWidget *dialog) { ClickButton(dialog, "開封する"); });
    game.Play("<ml_receive><title>ふみ</title>本文<readdone></ml_receive>"
              "<ml_event><meswinon>さいご<album last.bmp さいごの絵></ml_event><fileread end>");
    TDorazuMain *main = game.Main;
    ASSERT_TRUE(Until([&] { return !main->ReceiveDone->isHidden(); }));
    main->ReceiveDone->click();
    ASSERT_TRUE(Until([&] { return MessageWaits(*main, TPageWait::Click); }));
    EXPECT_FALSE(main->MailManeger->isVisible());
    Press(main, Qt::Key_Space);

    ASSERT_TRUE(Until([&] { return main->StoryRun->Over(); }));
    EXPECT_TRUE(main->Story->isFinished());
    auto *mark = main->findChild<QLabel *>("StoryEnd");
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->isVisible());
    EXPECT_EQ(mark->text(), TStoryRun::EndMark);
    EXPECT_TRUE(main->MailManeger->isVisible());
    EXPECT_FALSE(game.Forms->MessageWindow->isVisible());
    EXPECT_TRUE(main->ReceiveSelect->isEnabled());
    ASSERT_EQ(main->AlbumSelect->count(), 1);
    main->MailManeger->setCurrentWidget(main->TabAlbum);
    main->AlbumSelect->setCurrentIndex(0);
    emit main->AlbumSelect->activated(0);
    EXPECT_EQ(ShownAt(main->Album1, 200, 150), QColor(200, 30, 30));
    // The last page can still be read.
    EXPECT_EQ(TPageLog::Words(main->PageLog->Pages().back()), "さいご");

    TLetterGame broken;
    broken.Play("<ml_event><meswinon>まだ<fileread nothere.mle></ml_event>");
    ASSERT_TRUE(Until([&] { return MessageWaits(*broken.Main, TPageWait::Click); }));
    Press(broken.Main, Qt::Key_Space);
    ASSERT_TRUE(Until([&] { return broken.Main->findChild<QWidget *>("StoryError"); }));
    ASSERT_TRUE(Until([&] { return broken.Main->Story->isFinished(); }));
    EXPECT_FALSE(broken.Main->StoryRun->Over());
    EXPECT_FALSE(broken.Main->findChild<QLabel *>("StoryEnd")->isVisible());
}

// What the window shows and holds, to compare with start-up.
struct TWindowState {
    bool pages, mark, palette, messageWindow, messageView, buttons, backlog;
    int receive, send, album, params;
    QColor pad, album1, screen;

    static TWindowState Of(TDorazuMain &main) {
        return {main.MailManeger->isVisible(),
                main.findChild<QLabel *>("StoryEnd")->isVisible(),
                main.Selecter->isVisible(),
                main.MessageWindow->isVisible(),
                main.MainMessage->isVisible(),
                main.StartWrite->isVisible() || main.SendWrite->isVisible() ||
                    main.ReceiveDone->isVisible(),
                main.Backlog->isVisible(),
                main.ReceiveSelect->count() + int(main.Record->Received.size()),
                main.SendSelect->count() + int(main.Record->Sent.size()),
                main.AlbumSelect->count() + int(main.Record->Album.size()),
                int(main.Record->Story.ParamNames.size()),
                ShownAt(main.PostLetter, 4, 4),
                ShownAt(main.Album1, 4, 4),
                ShownAt(main.MainScreen, 4, 4)};
    }
    bool operator==(const TWindowState &) const = default;
};

// The story brought to each kind of wait, then "はじめから": the threads of the first run end
// (the process has as many threads at the same wait of the second run as at the first), the window
// is as at start-up, and the second run shows what the first showed.
TEST(StoryRun, RestartFromEachWaitStopsTheThreadsAndPlaysAgain) {
    const std::string title =
        "<ml_event><picture red.bmp><meswinon><parmset r 0 1000>いち<w>に<clickwait>"
        "<select a><item 1>えらぶ</item></select><album red.bmp あか></ml_event>"
        "<ml_receive><title>ふみ</title>本文<readdone></ml_receive><fileread end>";
    // Each step brings the story from the last wait to the next.
    struct TStep {
        const char *wait;
        std::function<bool(TLetterGame &)> reached;
        std::function<void(TLetterGame &)> next;
    };
    const TStep steps[] = {
        {"a pause", [](TLetterGame &game) { return MessageWaits(*game.Main, TPageWait::Pause); },
         [](TLetterGame &game) { Press(game.Main, Qt::Key_Space); }},
        {"a page", [](TLetterGame &game) { return MessageWaits(*game.Main, TPageWait::Click); },
         [](TLetterGame &game) { Press(game.Main, Qt::Key_Space); }},
        {"a click wait", [](TLetterGame &game) { return ClickWaits(*game.Main); },
         [](TLetterGame &game) { Press(game.Main, Qt::Key_Space); }},
        {"a choice", [](TLetterGame &game) { return game.Selecter->isVisible(); },
         [](TLetterGame &game) { Press(game.Selecter, Qt::Key_1); }},
        {"a notice", [](TLetterGame &game) { return game.Main->LastReceiveDialog != nullptr; },
         [](TLetterGame &) {}},
        {"a button", [](TLetterGame &game) { return !game.Main->ReceiveDone->isHidden(); },
         [](TLetterGame &game) { game.Main->ReceiveDone->click(); }},
        {"the end", [](TLetterGame &game) { return game.Main->StoryRun->Over(); },
         [](TLetterGame &) {}},
    };
    for (int restartAt = 0; restartAt < int(std::size(steps)); ++restartAt) {
        SCOPED_TRACE(steps[restartAt].wait);
        const bool atNotice = std::string(steps[restartAt].wait) == "a notice";
        TLetterGame game;
        game.WritePicture("red.bmp", {632, 401}, QColor(200, 0, 0));
        game.MakeForms();
        game.Dir.Write("title.mle", title);
        TDorazuMain *main = game.Main;
        main->StoryRun->Seed = [] { return 1234u; };
        main->Record->Story.Random.Seed(1234);
        const TWindowState atStart = TWindowState::Of(*main);
        QString drawn;
        main->MainMessage->PieceDrawn = [&](const QString &piece, QRect) { drawn += piece; };
        bool restarted = false;
        TWindowState afterRestart{};
        QObject::connect(main->StoryRun, &TStoryRun::Restarted, [&] {
            restarted = true;
            afterRestart = TWindowState::Of(*main);
        });
        // The notice is answered, or the restart is asked from inside it.
        const auto restart = [&] { RestartItem(*main)->trigger(); };
        const auto answerNotice = [&](bool restartHere) {
            game.Answers.Expect("ReceiveDialog", [&, restartHere](QWidget *dialog) {
                if (restartHere) {
                    game.Answers.Expect("RestartQuestion",
                                        [](QWidget *box) { ClickButton(box, "はじめから"); });
                    // Asked from the notice's own loop, as the answers come from a timer.
                    QTimer::singleShot(0, dialog, restart);
                } else {
                    ClickButton(dialog, "開封する");
                }
            });
        };
        // Brings the story to the wait, and the notice that follows the choice is answered,
        // or, the first time, the restart asked from inside it.
        const auto playTo = [&](bool firstRun) {
            for (int step = 0; step < restartAt; ++step) {
                ASSERT_TRUE(Until([&] { return steps[step].reached(game); })) << steps[step].wait;
                if (std::string(steps[step].wait) == "a choice") answerNotice(atNotice && firstRun);
                steps[step].next(game);
            }
        };
        main->StartStory();
        main->show();

        playTo(true);
        ASSERT_TRUE(Until([&] { return atNotice ? restarted : steps[restartAt].reached(game); }));
        const int threads = StoryThreadCount();
        if (!atNotice && restartAt != int(std::size(steps)) - 1) {
            EXPECT_GE(threads, 1) << "the story thread is known by its name";
        }
        const QString firstRun = drawn;
        // Both windows as the player sees them at this wait.
        const auto seen = [&] {
            QImage window = main->MessageWindow->isVisible()
                                ? main->MessageWindow->grab().toImage()
                                : QImage();
            return std::make_pair(main->centralWidget()->grab().toImage(), window);
        };
        const auto firstSeen = seen();
        const std::int32_t random = main->Record->Story.ParamValues[0];
        if (!atNotice) {
            if (restartAt != int(std::size(steps)) - 1)
                game.Answers.Expect("RestartQuestion",
                                    [](QWidget *box) { ClickButton(box, "はじめから"); });
            restart();
        }
        ASSERT_TRUE(Until([&] { return restarted; }));
        EXPECT_TRUE(afterRestart == atStart) << "the window is not as at start-up";
        EXPECT_EQ(main->PageLog->Pages().size(), 0u);

        drawn.clear();
        playTo(false);
        if (!atNotice) {
            ASSERT_TRUE(Until([&] { return steps[restartAt].reached(game); }));
            // Counted by name: the toolkit starts and ends threads of its own meanwhile, the
            // more so on a loaded machine; a story thread of the first run would stay.
            EXPECT_TRUE(Until([&] { return StoryThreadCount() <= threads; }))
                << StoryThreadCount() << " story threads against " << threads
                << ": a thread of the first run is still there";
            EXPECT_EQ(drawn, firstRun);
            EXPECT_EQ(main->Record->Story.ParamValues[0], random);
            const auto againSeen = seen();
            EXPECT_TRUE(againSeen.first == firstSeen.first) << "the main window differs";
            EXPECT_TRUE(againSeen.second == firstSeen.second) << "the message window differs";
        }
        EXPECT_TRUE(game.Answers.Unexpected.isEmpty());
    }
}

// "つづける" leaves the story where it was.
TEST(StoryRun, ARestartDeclinedChangesNothing) {
    TLetterGame game;
    game.Answers.Expect("RestartQuestion", [](QWidget *box) {
        EXPECT_EQ(static_cast<QMessageBox *>(box)->text(), TStoryRun::RestartQuestion);
        ClickButton(box, "つづける");
    });
    game.Play("<ml_event><meswinon>よんで<pause>つぎ</ml_event><fileread end>");
    ASSERT_TRUE(Until([&] { return MessageWaits(*game.Main, TPageWait::Click); }));
    TStory *story = game.Main->Story.get();
    RestartItem(*game.Main)->trigger();
    EXPECT_TRUE(game.Answers.Done());
    EXPECT_FALSE(game.Main->StoryRun->Restarting());
    EXPECT_EQ(game.Main->Story.get(), story);
    EXPECT_EQ(game.Main->PageLog->Pages().size(), 1u);
    Press(game.Main, Qt::Key_Space);
    ASSERT_TRUE(Until([&] { return game.Main->PageLog->Pages().size() == 2; }));
}

// Closing the main window from each new state ends every thread within a second.
TEST(StoryRun, QuittingStaysCleanFromEachNewState) {
    struct Case {
        const char *state;
        std::function<void(TGame &)> enter;
    };
    const Case cases[] = {
        {"skipping",
         [](TGame &game) {
             QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
             QApplication::sendEvent(&game.Main(), &ctrl);
             EXPECT_TRUE(game.Main().Skipper->Skipping());
         }},
        {"the backlog open",
         [](TGame &game) { game.Main().findChild<QAction *>("menu_log")->trigger(); }},
        {"the restart asked",
         [](TGame &game) {
             QTimer::singleShot(0, [&game] { game.Main().close(); });
             RestartItem(game.Main())->trigger(); // returns when the close has ended the question
         }},
        {"the restart under way",
         [](TGame &game) {
             game.Main().StoryRun->RestartClick();
             game.Main().close();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        TGame game({.AnswerBoxes = std::string(c.state) == "the restart under way"});
        std::string pages = "<ml_event><meswinon>";
        for (int page = 0; page < 100; ++page)
            pages += "ぺーじ<pause>";
        game.Write("title.mle", pages + "</ml_event>");
        game.Start();
        ASSERT_TRUE(TGame::WaitFor([&] { return MessageWaits(game.Main(), TPageWait::Click); }));
        QElapsedTimer timer;
        timer.start();
        c.enter(game);
        if (game.Main().isVisible()) game.Main().close();
        ASSERT_TRUE(TGame::WaitFor([&] { return !game.Main().isVisible(); }));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        game.Forms.reset();
        EXPECT_LT(timer.elapsed(), 1000);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
    }
}

} // namespace
