// The game in a real X session (Xvfb with the openbox window manager), played with the mouse
// through xdotool: a choice dragged onto the picture screen, a letter opened and read, a reply
// composed by dragging onto the writing pad and onto the grey below it, rewritten once and posted.
// What happened is read from screenshots, so a drop that is ignored or a button that does not
// respond makes the test fail.

#include "hands.h"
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

// Where the test's targets lie in the main window's client area (THands has the components).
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

    THands hands(session);
    // Start-up may be slow on a machine busy with other tests.
    ASSERT_TRUE(hands.FindMain())
        << "no main window on display " << session.Display << ": " << session.Output.toStdString();
    const QRect &client = hands.Client;
    const auto at = [&](QPoint point) { return hands.At(point); };
    const auto paletteOpen = [&] { return hands.PaletteOpen(); };
    const auto notice = [&](int width) { return hands.Notice(width); };

    // The choice of the opening scene, dropped on the picture screen.
    ASSERT_TRUE(session.WaitFor(paletteOpen));
    EXPECT_GT(CountColour(session.Shot(QRect(at(ScreenPoint), QSize(100, 100))), Sky), 5000);
    ASSERT_TRUE(hands.Choose(1, at(ScreenPoint))) << "the drop on the picture screen was ignored";

    // The letter arrives: the notice, then the mailbox page with the read-done button.
    ASSERT_TRUE(session.WaitFor([&] { return notice(THands::LetterNoticeWidth); }));
    ASSERT_TRUE(hands.Answer(THands::LetterNoticeWidth, THands::OpenButton))
        << "開封する did not respond";
    ASSERT_TRUE(hands.Press(THands::ReceiveDonePoint,
                            [&] { return notice(THands::ReadNoticeWidth); }))
        << "読み終えたら押してください did not respond";

    // The reply: つづく, then 手紙を書く on the writing desk.
    ASSERT_TRUE(hands.Answer(THands::ReadNoticeWidth, THands::ContinueButton))
        << "つづく did not respond";
    // "手紙を書く" waits on the writing desk while the mailbox stays in front: the desk's tab is
    // cued until the player opens it.
    const auto deskCue = [&] {
        return CountHighlight(session.Shot(DeskTabArea.translated(client.topLeft())));
    };
    EXPECT_TRUE(session.WaitFor([&] { return deskCue() > 10; })) << "no cue on the desk's tab";
    session.Click(at(THands::DeskTab));
    EXPECT_TRUE(session.WaitFor([&] { return deskCue() == 0; })) << "the cue stayed";
    ASSERT_TRUE(hands.Press(THands::StartWritePoint, paletteOpen)) << "手紙を書く did not respond";

    // First attempt: "いいえ" in black; then 書き直す.
    const auto sendAccept = [&] { return hands.SendAccept(); };
    ASSERT_TRUE(hands.Choose(2, at(PadPoint))) << "the drop on the writing pad was ignored";
    ASSERT_TRUE(hands.Press(THands::SendWritePoint, sendAccept)) << "手紙を送る did not respond";
    EXPECT_EQ(CountMagenta(session.Shot(PadText.translated(client.topLeft()))), 0);
    session.Click(hands.Dialog.topLeft() + THands::RewriteButton);

    // Second attempt: the pad starts again; "はい" writes the reply in magenta; it is posted.
    ASSERT_TRUE(session.WaitFor(paletteOpen)) << "書き直す did not run the letter again";
    ASSERT_TRUE(hands.Choose(1, at(BelowPadPoint))) << "the drop below the writing pad was ignored";
    ASSERT_TRUE(session.WaitFor([&] {
        return CountMagenta(session.Shot(PadText.translated(client.topLeft()))) > 50;
    })) << "the reply was not written on the pad";
    ASSERT_TRUE(hands.Press(THands::SendWritePoint, sendAccept)) << "手紙を送る did not respond";
    session.Click(hands.Dialog.topLeft() + THands::SendButton);
    ASSERT_TRUE(session.WaitFor([&] { return !sendAccept(); }));

    // Posted: the pad is closed, and the letter can be read on the posted-letters page.
    ASSERT_TRUE(session.WaitFor([&] {
        return CountColour(session.Shot(PadText.translated(client.topLeft())), Shutter) > 1000;
    })) << "the pad was not closed after posting";
    session.Click(at(THands::PostedTab));
    ASSERT_TRUE(hands.OpenList(THands::SelectPoint)) << "the list's popup did not open";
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
