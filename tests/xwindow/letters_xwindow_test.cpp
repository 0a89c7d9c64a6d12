// The game in a real X session (Xvfb with the openbox window manager), played with the mouse
// through xdotool: a choice dragged onto the picture screen, a letter opened and read, a reply
// composed by dragging onto the writing pad and onto the grey below it, rewritten once and posted.
// What happened is read from screenshots, so a drop that is ignored or a button that does not
// respond makes the test fail.

#include "session.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <unistd.h>

namespace {

const QColor Sky(0x40, 0x90, 0xE0);
const QColor Header(0x30, 0x60, 0xC0);
const QColor Footer(0x20, 0xA0, 0x40);
const QColor Shutter(0x80, 0x80, 0x80);

// Where the components lie in the main window's client area. The page control's tab bar height
// comes from the theme; the points are chosen to lie inside their targets for any bar of 18 to 28
// pixels.
const QPoint DeskTab(36, 18);
const QPoint PostedTab(150, 18);
const QPoint StartWritePoint(73, 52);
const QPoint SendWritePoint(553, 52);
const QPoint ReceiveDonePoint(513, 45);
const QPoint SendSelectPoint(80, 46);
// Clear of the palette, which stands over the window 64 pixels in from its corner; the pad point
// lies on the header, as before the first flush the pad is no taller.
const QPoint PadPoint(450, 95);
// On the grey of the writing desk's letter area below a pad that shows only its header.
const QPoint BelowPadPoint(450, 250);
// Inside the writing desk's tab, around its caption, clear of the picture screen around the tabs.
const QRect DeskTabArea(20, 14, 44, 12);
const QPoint ScreenPoint(500, 300);
// Where the writing pad's text is, below its header, in client coordinates.
const QRect PadText(30, 110, 540, 120);

bool Magenta(QRgb pixel) {
    return qRed(pixel) > 180 && qBlue(pixel) > 180 && qGreen(pixel) < 90;
}

// The highlight colour of the tab cue, and nothing else of the tab bar: strong blue, little red.
int CountHighlight(const QImage &image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            count += qBlue(pixel) > 150 && qBlue(pixel) > qRed(pixel) + 80;
        }
    return count;
}

int CountMagenta(const QImage &image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += Magenta(image.pixel(x, y));
    return count;
}

TEST(RealWindow, ALetterIsReadAnsweredRewrittenAndPostedWithTheMouse) {
    if (const QString tool = TSession::MissingTool(); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed";
    TSession session;
    if (!session.Start()) GTEST_SKIP() << "no X server could be started";

    qputenv("QT_QPA_PLATFORM", "xcb");
    static int argc = 1;
    static char name[] = "letters_xwindow_test";
    static char *argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);

    TScenarioDir dir;
    WritePicture(dir, "sky.bmp", {632, 401}, Sky);
    WritePicture(dir, "header.bmp", {573, 48}, Header);
    WritePicture(dir, "footer.bmp", {573, 24}, Footer);
    WritePicture(dir, "shuter01.bmp", {573, 129}, Shutter);
    WritePicture(dir, "mesback.bmp", {585, 137}, QColor(0x20, 0x20, 0x40));
    // A choice on the picture screen, a letter, and a reply whose colour tells the choice.
    dir.Write("title.mle",
              "<ml_event><picture sky.bmp>"
              "<select first><item 1>そら</item><item 2>うみ</item></select></ml_event>"
              "<ml_receive><title>てがみ</title>こんにちは<readdone></ml_receive>"
              "<ml_send><title>へんじ</title>"
              "<select second><item 3>はい</item><item 4>いいえ</item></select>"
              "<parmeq first 1><parmeq second 3><col>■■■■■■■■■■</col></parmeq></parmeq>"
              "<parmeq second 4>■■■■■■■■■■</parmeq></ml_send><fileread end>");

    session.Game.setProcessChannelMode(QProcess::ForwardedChannels);
    ASSERT_TRUE(session.StartGame(dir));

    QRect main, client, palette, dialog;
    // Start-up may be slow on a machine busy with other tests.
    ASSERT_TRUE(
        session.WaitFor([&] { return session.FindWindow("Lunaletta for Tovex", main); }, 60000))
        << "no main window on display " << session.Display << ": " << session.Output.toStdString();
    // The client area is the window's lowest 401 rows, under the menu bar.
    const auto at = [&](QPoint point) {
        client = QRect(main.x(), main.bottom() + 1 - 401, 630, 401);
        return client.topLeft() + point;
    };
    const auto tile = [&](int k) {
        return palette.topLeft() + QPoint(8 + 116, 8 + 48 * (k - 1) + 20);
    };
    const auto paletteOpen = [&] { return session.FindWindow("選択肢をドラッグ", palette); };
    const auto paletteGone = [&] { return !session.FindWindow("選択肢をドラッグ", palette); };
    // Drags the tile onto the target; a drag that the session lost on the way is tried again, a
    // drop that the game ignores fails every time.
    const auto choose = [&](int k, QPoint target) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!session.WaitFor(paletteOpen)) return false;
            session.Drag(tile(k), target);
            if (session.WaitFor(paletteGone, 3000)) return true;
        }
        return false;
    };
    // Clicks until the effect shows: a click that comes before the button is shown does nothing.
    const auto press = [&](QPoint point, const std::function<bool()> &effect) {
        return session.WaitFor([&] {
            session.Click(at(point));
            return session.WaitFor(effect, 1500);
        });
    };

    // The choice of the opening scene, dropped on the picture screen.
    ASSERT_TRUE(session.WaitFor(paletteOpen));
    EXPECT_GT(CountColour(session.Shot(QRect(at(ScreenPoint), QSize(100, 100))), Sky), 5000);
    ASSERT_TRUE(choose(1, at(ScreenPoint))) << "the drop on the picture screen was ignored";

    // The letter arrives: the notice, then the mailbox page with the read-done button.
    const auto notice = [&](int width) {
        return session.FindWindow("^Lunaletta$", dialog) && dialog.width() == width;
    };
    ASSERT_TRUE(session.WaitFor([&] { return notice(189); }));
    ASSERT_TRUE(session.WaitFor([&] {
        session.Click(dialog.topLeft() + QPoint(92, 72));
        return session.WaitFor([&] { return !notice(189); }, 1500);
    })) << "開封する did not respond";
    ASSERT_TRUE(press(ReceiveDonePoint, [&] { return notice(333); }))
        << "読み終えたら押してください did not respond";

    // The reply: つづく, then 手紙を書く on the writing desk.
    ASSERT_TRUE(session.WaitFor([&] {
        session.Click(dialog.topLeft() + QPoint(164, 64));
        return session.WaitFor([&] { return !notice(333); }, 1500);
    })) << "つづく did not respond";
    // "手紙を書く" waits on the writing desk while the mailbox stays in front: the desk's tab is
    // cued until the player opens it.
    const auto deskCue = [&] {
        return CountHighlight(session.Shot(DeskTabArea.translated(client.topLeft())));
    };
    EXPECT_TRUE(session.WaitFor([&] { return deskCue() > 10; })) << "no cue on the desk's tab";
    session.Click(at(DeskTab));
    EXPECT_TRUE(session.WaitFor([&] { return deskCue() == 0; })) << "the cue stayed";
    ASSERT_TRUE(press(StartWritePoint, paletteOpen)) << "手紙を書く did not respond";

    // First attempt: "いいえ" in black; then 書き直す.
    const auto sendAccept = [&] { return session.FindWindow("Send Accept", dialog); };
    ASSERT_TRUE(choose(2, at(PadPoint))) << "the drop on the writing pad was ignored";
    ASSERT_TRUE(press(SendWritePoint, sendAccept)) << "手紙を送る did not respond";
    EXPECT_EQ(CountMagenta(session.Shot(PadText.translated(client.topLeft()))), 0);
    session.Click(dialog.topLeft() + QPoint(181, 68));

    // Second attempt: the pad starts again; "はい" writes the reply in magenta; it is posted.
    ASSERT_TRUE(session.WaitFor(paletteOpen)) << "書き直す did not run the letter again";
    ASSERT_TRUE(choose(1, at(BelowPadPoint))) << "the drop below the writing pad was ignored";
    ASSERT_TRUE(session.WaitFor([&] {
        return CountMagenta(session.Shot(PadText.translated(client.topLeft()))) > 50;
    })) << "the reply was not written on the pad";
    ASSERT_TRUE(press(SendWritePoint, sendAccept)) << "手紙を送る did not respond";
    session.Click(dialog.topLeft() + QPoint(93, 68));
    ASSERT_TRUE(session.WaitFor([&] { return !sendAccept(); }));

    // Posted: the pad is closed, and the letter can be read on the posted-letters page.
    ASSERT_TRUE(session.WaitFor([&] {
        return CountColour(session.Shot(PadText.translated(client.topLeft())), Shutter) > 1000;
    })) << "the pad was not closed after posting";
    session.Click(at(PostedTab));
    session.Click(at(SendSelectPoint));
    session.Run("xdotool", {"key", "Down", "Return"});
    ASSERT_TRUE(session.WaitFor([&] {
        return CountMagenta(session.Shot(PadText.translated(client.topLeft()))) > 50;
    })) << "the posted letter does not show the accepted reply";

    // Closing the window ends the game.
    session.Run("wmctrl", {"-c", "Lunaletta for Tovex"});
    if (session.Game.state() == QProcess::Running) session.Game.waitForFinished(5000);
    EXPECT_EQ(session.Game.state(), QProcess::NotRunning);
    EXPECT_EQ(session.Game.exitCode(), 0);
}

} // namespace
