// The message window and the choice palette under a real window manager: they belong to the main
// window (minimised and restored with it), come back when the story shows them, stay when the
// window manager is asked to close them, and never cover a box or a dialog of the game.

#include "session.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

const QString MainName = QStringLiteral("Lunaletta for Tovex");
const QString MessageName = QStringLiteral("Story message");
const QString PaletteName = QStringLiteral("選択肢をドラッグ");

class OwnedWindows : public TRealGameTest {
protected:

    // Starts the game on the scenario and waits for the main window, the message window and the
    // palette it opens with.
    void StartWithPalette(const std::string &title) {
        Dir.Write("title.mle", title);
        ASSERT_TRUE(Session.StartGame(Dir));
        QRect main;
        ASSERT_TRUE(Session.WaitFor([&] { return Session.FindWindow(MainName, main); }, 60000))
            << "no main window: " << Session.Game.readAllStandardError().toStdString();
        Client = QRect(main.x(), main.bottom() + 1 - 401, main.width(), 401);
        ASSERT_TRUE(Session.WaitFor([&] { return Session.FindWindow(MessageName, Message); }));
        ASSERT_TRUE(Session.WaitFor([&] { return Session.FindWindow(PaletteName, Palette); }));
        MainId = Session.WindowId(MainName);
        MessageId = Session.WindowId(MessageName);
        PaletteId = Session.WindowId(PaletteName);
    }

    bool InState(const QString &window, const char *state) {
        return Session.WaitFor([&] { return Session.WindowState(window) == state; }, 5000);
    }

    // Drags the palette's first tile onto the picture screen; true once the palette has gone.
    bool Choose() {
        const auto gone = [&] { return !Session.FindWindow(PaletteName, Palette); };
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!Session.WaitFor([&] { return Session.FindWindow(PaletteName, Palette); }))
                return false;
            Session.Drag(Palette.topLeft() + QPoint(124, 28), Client.topLeft() + QPoint(500, 300));
            if (Session.WaitFor(gone, 3000)) return true;
        }
        return false;
    }

    // The window manager's stacking of the windows, from the bottom, as xdotool names them.
    QStringList Stacking() {
        QStringList windows;
        if (!Session.Run("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"})) return windows;
        for (const QString &id : Session.Output.section('#', 1).split(',', Qt::SkipEmptyParts))
            windows << QString::number(id.trimmed().toULongLong(nullptr, 16));
        return windows;
    }
    // The shown window whose name matches; others of the name may be made and hidden.
    QString ShownId(const QString &name) {
        if (!Session.Run("xdotool", {"search", "--onlyvisible", "--name", name})) return {};
        return Session.Output.split('\n').first();
    }
    // Waits until the window stands above each of the others.
    bool Above(const QString &upper, const QStringList &lower) {
        return Session.WaitFor(
            [&] {
                const QStringList stacking = Stacking();
                for (const QString &window : lower)
                    if (stacking.indexOf(upper) <= stacking.indexOf(window)) return false;
                return stacking.contains(upper);
            },
            5000);
    }

    bool ShowsText(const QString &name) {
        return Session.WaitFor([&] {
            QRect area;
            return Session.FindWindow(name, area) && WhitePixels(Session.Shot(area)) > 50;
        });
    }

    QRect Client, Message, Palette;
    QString MainId, MessageId, PaletteId;
};

// The player minimises the message window (the window manager takes the main window along); the
// next message brings it back with its text.
TEST_F(OwnedWindows, AMinimisedMessageWindowComesBackWithTheNextMessage) {
    StartWithPalette("<ml_event><picture sky.bmp><meswinon>"
                     "<select a><item 1>そら</item></select>つぎのてがみ</ml_event><fileread end>");
    // Minimised in the short settling pause after the choice, before the message comes.
    ASSERT_TRUE(Choose());
    ASSERT_TRUE(Session.Run("xdotool", {"windowminimize", MessageId}));
    EXPECT_TRUE(InState(MessageId, "Iconic"));
    EXPECT_TRUE(InState(MessageId, "Normal")) << "the message window stayed minimised";
    EXPECT_TRUE(InState(MainId, "Normal"));
    EXPECT_TRUE(ShowsText(MessageName));
}

// Minimising the main window takes the message window and the palette with it, and restoring it
// brings them back; the window manager's close leaves both where they are, and a drag still
// chooses.
TEST_F(OwnedWindows, BothGoWithTheMainWindowAndRefuseTheWindowManagersClose) {
    StartWithPalette("<ml_event><picture sky.bmp><meswinon>"
                     "<select a><item 1>そら</item></select>はい</ml_event><fileread end>");
    ASSERT_TRUE(Session.Run("xdotool", {"windowminimize", MainId}));
    EXPECT_TRUE(InState(MainId, "Iconic"));
    EXPECT_TRUE(InState(MessageId, "Iconic")) << "the message window stayed on the desktop";
    EXPECT_TRUE(InState(PaletteId, "Iconic")) << "the palette stayed on the desktop";
    ASSERT_TRUE(Session.Run("wmctrl", {"-i", "-a", MainId}));
    EXPECT_TRUE(InState(MessageId, "Normal"));
    EXPECT_TRUE(InState(PaletteId, "Normal"));

    // Closed from outside, and with Alt+F4 while active (a click makes it so).
    const auto gone = [&] {
        QRect area;
        return !Session.FindWindow(MessageName, area) || !Session.FindWindow(PaletteName, area);
    };
    ASSERT_TRUE(Session.Run("wmctrl", {"-i", "-c", PaletteId}));
    ASSERT_TRUE(Session.Run("wmctrl", {"-i", "-c", MessageId}));
    EXPECT_FALSE(Session.WaitFor(gone, 1500));
    ASSERT_TRUE(Session.FindWindow(PaletteName, Palette));
    Session.Click(Palette.topLeft() + QPoint(124, 28));
    Session.Run("xdotool", {"key", "alt+F4"});
    ASSERT_TRUE(Session.FindWindow(MessageName, Message));
    Session.Click(Message.center());
    Session.Run("xdotool", {"key", "alt+F4"});
    EXPECT_FALSE(Session.WaitFor(gone, 1500));
    EXPECT_EQ(Session.Game.state(), QProcess::Running);

    ASSERT_TRUE(Choose()) << "the drop after the closes was ignored";
    EXPECT_TRUE(ShowsText(MessageName));
    ASSERT_TRUE(Session.Run("wmctrl", {"-i", "-c", MainId}));
    EXPECT_TRUE(Session.Game.waitForFinished(5000)) << "quitting is still the main window's";
}

// The restart question, asked from the menu while the palette waits for a choice, stands above the
// palette and the message window, both kept on top of the main window.
TEST_F(OwnedWindows, TheRestartQuestionStandsAboveThePaletteAndTheMessageWindow) {
    StartWithPalette("<ml_event><picture sky.bmp><meswinon>"
                     "<select a><item 1>そら</item></select>はい</ml_event><fileread end>");
    // The menu by the keyboard: the file menu, then along the menu bar to はじめから.
    const int shown = Session.GameWindows().size();
    ASSERT_TRUE(Session.Run("xdotool", {"key", "alt+f"}));
    ASSERT_TRUE(Session.WaitFor([&] { return Session.GameWindows().size() > shown; }))
        << "the file menu did not open";
    ASSERT_TRUE(Session.Run("xdotool", {"key", "Right"}));
    ASSERT_TRUE(Session.WaitFor([&] { return Session.GameWindows().size() == shown; }));
    ASSERT_TRUE(Session.Run("xdotool", {"key", "Right", "Right", "Return"}));
    QRect question;
    ASSERT_TRUE(Session.WaitFor([&] { return Session.FindWindow("^Lunaletta$", question); }));
    const QString questionId = ShownId("^Lunaletta$");
    EXPECT_TRUE(Above(questionId, {PaletteId, MessageId, MainId}))
        << Stacking().join(' ').toStdString() << " " << questionId.toStdString();

    ASSERT_TRUE(Session.Run("xdotool", {"key", "Escape"})); // つづける
    ASSERT_TRUE(Session.WaitFor([&] { return !Session.FindWindow("^Lunaletta$", question); }));
    EXPECT_TRUE(Session.FindWindow(PaletteName, Palette));
}

// The configuration dialog, left open while the story goes on, stays above the message window and
// the palette as the story brings them up again.
TEST_F(OwnedWindows, ADialogLeftOpenStaysAboveTheWindowsTheStoryBringsUp) {
    Dir.Write("title.mle", "<ml_event><picture sky.bmp><meswinon>はじめに"
                           "<select a><item 1>そら</item></select>はい</ml_event><fileread end>");
    ASSERT_TRUE(Session.StartGame(Dir));
    ASSERT_TRUE(Session.WaitFor([&] { return Session.FindWindow(MessageName, Message); }, 60000))
        << Session.Game.readAllStandardError().toStdString();
    ASSERT_TRUE(ShowsText(MessageName));
    MainId = Session.WindowId(MainName);
    MessageId = Session.WindowId(MessageName);
    ASSERT_TRUE(Session.Run("xdotool", {"key", "alt+c"}));
    QRect config;
    ASSERT_TRUE(Session.WaitFor([&] { return Session.FindWindow("^Config$", config); }));
    const QString configId = ShownId("^Config$");
    EXPECT_TRUE(Above(configId, {MessageId, MainId}));

    // A click on the message window turns its page: the window manager raises it, the story
    // shows it again and brings the palette.
    ASSERT_TRUE(Session.FindWindow(MessageName, Message));
    ASSERT_FALSE(Message.intersects(config)) << "the dialog covers the message window";
    Session.Click(Message.center());
    ASSERT_TRUE(Session.WaitFor([&] { return Session.FindWindow(PaletteName, Palette); }));
    PaletteId = Session.WindowId(PaletteName);
    EXPECT_TRUE(Above(configId, {PaletteId, MessageId, MainId}));
}

} // namespace
