// Where the game's windows stand when the player goes on from a save, in a real session under a
// window manager: where the player left them, resume after resume, and where the window manager
// puts them when the save has no place for them on the screens there are. Places are read from
// the window manager's frames, as the player sees them, and from the saves the game writes.
// The game runs with HOME in a scratch folder of the test's, saving switched on there.

#include "session.h"

#include "QMBSave.h"
#include "savefile.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

// How a failed comparison shows a saved place.
void PrintTo(const TWindowPlace &place, std::ostream *out) {
    if (place.Placed)
        *out << "(" << place.X << ", " << place.Y << ")";
    else
        *out << "no place";
}

namespace {

namespace fs = std::filesystem;

const QString MainName = QStringLiteral("Lunaletta for Tovex");
const QString MessageName = QStringLiteral("Story message");
// The start-up question's title, the program's name alone.
const QString QuestionName = QStringLiteral("^Lunaletta$");

std::string Text(const QRect &frame) {
    return "(" + std::to_string(frame.x()) + ", " + std::to_string(frame.y()) + ")";
}

TWindowPlace PlaceAt(QPoint corner) {
    return {true, corner.x(), corner.y()};
}

TWindowPlace PlaceOf(const QRect &frame) {
    return PlaceAt(frame.topLeft());
}

class KeptPlaces : public TRealGameTest {
protected:
    void SetUp() override {
        TRealGameTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(Home.isValid());
        // The file menu's switch, ticked in an earlier session.
        ASSERT_TRUE(QDir(Home.path()).mkpath(".config/Lunaletta"));
        QFile settings(Home.filePath(".config/Lunaletta/Lunaletta.conf"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[progress]\nsave=true\n");
        settings.close();
        // The story waits with the message window up at each file start but the first: b.mle
        // reads itself again after each click, so that every run writes a save.
        Dir.Write("title.mle", "<ml_event><picture sky.bmp><meswinon>月の見える町から、"
                               "はじめてお便りします。<clickwait></ml_event><fileread b.mle>");
        Dir.Write("b.mle", "<ml_event>つぎのお便りです。<clickwait></ml_event><fileread b.mle>");
    }

    // The test's environment with HOME in the scratch folder and no XDG folder named, so that
    // the game keeps its settings and saves there.
    QProcessEnvironment GameEnvironment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString &key : environment.keys())
            if (key.startsWith("XDG_")) environment.remove(key);
        environment.insert("HOME", Home.path());
        return environment;
    }

    bool StartGame() { return Session.StartGame(Dir, GameEnvironment()); }

    // The one save in the user's data folder; empty while there is none. Its name is made from
    // the scenario folder's path: the test takes the one the game wrote.
    std::string SavePath() const {
        const fs::path folder =
            fs::path(Home.path().toStdString()) / ".local/share/Lunaletta/saves";
        std::error_code failure;
        for (const fs::directory_entry &entry : fs::directory_iterator(folder, failure))
            if (entry.path().extension() == ".save") return entry.path().string();
        return {};
    }

    TSaveGame Saved() const { return TSaveGame::Decode(TSaveFile::Read(SavePath())); }

    void RemoveSave() const {
        std::error_code failure;
        fs::remove(SavePath(), failure);
    }

    // Waits for the start-up question; the game has read the save by then.
    bool Asked(int milliseconds = 60000) {
        QRect question;
        return Session.WaitFor([&] { return Session.FindWindow(QuestionName, question); },
                               milliseconds);
    }

    // Answers "つづきから", the question's default, with Return until the question has gone.
    bool GoOn() {
        QRect question;
        return Session.WaitFor([&] {
            const QString window = Session.WindowId(QuestionName);
            if (!window.isEmpty()) Session.Run("xdotool", {"windowactivate", window});
            Session.Run("xdotool", {"key", "Return"});
            return Session.WaitFor([&] { return !Session.FindWindow(QuestionName, question); },
                                   1500);
        });
    }

    // Waits until both windows' frames satisfy the condition; MainFrame and MessageFrame hold
    // the frames last seen.
    bool FramesAre(const std::function<bool()> &condition, int milliseconds = 15000) {
        return Session.WaitFor(
            [&] {
                return Session.FindFrame(MainName, MainFrame) &&
                       Session.FindFrame(MessageName, MessageFrame) && condition();
            },
            milliseconds);
    }

    bool FramesAt(QPoint main, QPoint message) {
        return FramesAre(
            [&] { return MainFrame.topLeft() == main && MessageFrame.topLeft() == message; });
    }

    // Asks the window manager to put the window's frame's top left corner at the point (gravity
    // 1, north west: the frame's corner rather than the client area's).
    bool Move(const QString &name, QPoint frame) {
        const QString window = Session.WindowId(name);
        return !window.isEmpty() &&
               Session.Run("wmctrl",
                           {"-i", "-r", window, "-e",
                            QStringLiteral("1,%1,%2,-1,-1").arg(frame.x()).arg(frame.y())});
    }

    // Clicks the message window until the story has gone on to the next file and the save of its
    // start is written: a click while the page is still written out only finishes the page.
    bool NextFileSaved() {
        RemoveSave();
        QRect message;
        return Session.WaitFor([&] {
            if (Session.FindWindow(MessageName, message)) Session.Click(message.center());
            return Session.WaitFor([&] { return !SavePath().empty(); }, 1500);
        });
    }

    // Closes the main window, as the player quits.
    bool Quit() {
        Session.Run("wmctrl", {"-c", MainName});
        return Session.Game.waitForFinished(10000);
    }

    // At least half of the frame lies on the screen.
    static bool MostlyOnScreen(const QRect &frame) {
        const QRect shared = frame.intersected(QGuiApplication::primaryScreen()->geometry());
        return 2 * qint64(shared.width()) * shared.height() >=
               qint64(frame.width()) * frame.height();
    }

    std::string GameSaid() { return Session.Game.readAllStandardError().toStdString(); }

    QTemporaryDir Home;
    QRect MainFrame, MessageFrame;
};

// The player puts both windows somewhere, and the game is quit and started again five times, going
// on from the save each time: both frames stand exactly where the player put them after every
// resume, and every save written, the one at the resumed file's start as the window comes up and
// the one at the next file's start, keeps those places.
TEST_F(KeptPlaces, FiveResumesInARowLeaveBothWindowsWhereThePlayerPutThem) {
    // Away from where the window manager first puts them: it ignores a move to where a window's
    // frame or client area stands already.
    const QPoint mainPlace(23, 57), messagePlace(401, 598);

    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(FramesAre([] { return true; }, 60000)) << GameSaid();
    ASSERT_TRUE(Move(MainName, mainPlace));
    ASSERT_TRUE(Move(MessageName, messagePlace));
    ASSERT_TRUE(FramesAt(mainPlace, messagePlace))
        << "the window manager left the frames at " << Text(MainFrame) << " and "
        << Text(MessageFrame);
    ASSERT_TRUE(NextFileSaved());
    TSaveGame save = Saved();
    EXPECT_EQ(save.MainPlace, PlaceAt(mainPlace));
    EXPECT_EQ(save.MessagePlace, PlaceAt(messagePlace));
    ASSERT_TRUE(Quit());

    for (int resume = 1; resume <= 5; ++resume) {
        SCOPED_TRACE("resume " + std::to_string(resume));
        ASSERT_TRUE(StartGame());
        ASSERT_TRUE(Asked()) << GameSaid();
        RemoveSave();
        ASSERT_TRUE(GoOn());
        const bool placed = FramesAt(mainPlace, messagePlace);
        RecordProperty("resume" + std::to_string(resume),
                       "main " + Text(MainFrame) + ", message " + Text(MessageFrame));
        EXPECT_TRUE(placed) << "the main window's frame stands at " << Text(MainFrame)
                            << ", the message window's at " << Text(MessageFrame);

        // Written as the resumed file began, while the windows were coming up.
        ASSERT_TRUE(Session.WaitFor([&] { return !SavePath().empty(); }));
        save = Saved();
        EXPECT_EQ(save.MainPlace, PlaceAt(mainPlace)) << "at the resumed start";
        EXPECT_EQ(save.MessagePlace, PlaceAt(messagePlace)) << "at the resumed start";

        ASSERT_TRUE(NextFileSaved());
        ASSERT_TRUE(FramesAre([] { return true; }));
        save = Saved();
        EXPECT_EQ(save.NextFile, "b.mle");
        EXPECT_EQ(save.MainPlace, PlaceAt(mainPlace)) << "at the next start";
        EXPECT_EQ(save.MessagePlace, PlaceAt(messagePlace)) << "at the next start";
        EXPECT_EQ(PlaceOf(MainFrame), PlaceAt(mainPlace)) << "before quitting";
        EXPECT_EQ(PlaceOf(MessageFrame), PlaceAt(messagePlace)) << "before quitting";
        ASSERT_TRUE(Quit());
    }
}

// A save from a desktop that had other screens, or one whose message window was never shown: a
// window whose place is not mostly on a screen here, or that has none, is placed by the window
// manager, on the screen; one whose place is (half of it at least) is put exactly there. Either
// way the next save keeps where the window then stands.
TEST_F(KeptPlaces, AWindowWithNoPlaceOnTheScreenIsPlacedByTheWindowManager) {
    struct Case {
        const char *save;
        TWindowPlace main, message;
        bool mainKept, messageKept; // put where the save has it, else by the window manager
    };
    const Case cases[] = {
        {"main window on a monitor now gone", {true, 5000, 5000}, {true, 401, 598}, false, true},
        {"message window never placed", {true, 23, 57}, {}, true, false},
        {"main window half off the left edge", {true, -150, 300}, {true, 401, 598}, true, true},
        {"both up and left of the screen", {true, -5000, -5000}, {true, -3000, 100}, false, false},
    };

    // A first run makes the save the cases change: written as b.mle begins, with the message
    // window up. The save written as the game begins, before the window manager has shown the
    // main window, has no place for it yet, or the one the window manager then gave it.
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(FramesAre([] { return true; }, 60000)) << GameSaid();
    ASSERT_TRUE(Session.WaitFor([&] { return !SavePath().empty(); }));
    const TSaveGame first = Saved();
    EXPECT_EQ(first.NextFile, "title.mle");
    if (first.MainPlace.Placed) {
        EXPECT_EQ(first.MainPlace, PlaceOf(MainFrame)) << "the first save's main window";
    }
    EXPECT_FALSE(first.MessagePlace.Placed) << "the message window was not shown yet";
    ASSERT_TRUE(NextFileSaved());
    const std::string path = SavePath();
    const TSaveGame base = Saved();
    ASSERT_TRUE(Quit());

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (const Case &test : cases) {
        SCOPED_TRACE(test.save);
        TSaveGame save = base;
        save.MainPlace = test.main;
        save.MessagePlace = test.message;
        TSaveFile::Write(path, save.Encode());

        ASSERT_TRUE(StartGame());
        ASSERT_TRUE(Asked()) << GameSaid();
        RemoveSave();
        ASSERT_TRUE(GoOn());
        const auto stands = [&](const QRect &frame, const TWindowPlace &saved, bool kept) {
            return kept ? PlaceOf(frame) == saved : MostlyOnScreen(frame);
        };
        const bool placed = FramesAre([&] {
            return stands(MainFrame, test.main, test.mainKept) &&
                   stands(MessageFrame, test.message, test.messageKept);
        });
        RecordProperty(test.save, "main " + Text(MainFrame) + ", message " + Text(MessageFrame));
        EXPECT_TRUE(placed) << "the main window's frame stands at " << Text(MainFrame)
                            << ", the message window's at " << Text(MessageFrame) << " on a "
                            << screen.width() << "x" << screen.height() << " screen";

        ASSERT_TRUE(NextFileSaved());
        ASSERT_TRUE(FramesAre([] { return true; }));
        const TSaveGame next = Saved();
        EXPECT_EQ(next.MainPlace, PlaceOf(MainFrame));
        EXPECT_EQ(next.MessagePlace, PlaceOf(MessageFrame));
        ASSERT_TRUE(Quit());
    }
}

} // namespace
