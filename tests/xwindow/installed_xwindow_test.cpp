// The game as a player gets it: installed into a temporary folder (DESTDIR), started as its
// desktop entry's Exec line says, on a desktop that looks like Wayland, and the bundled story
// played from its first page to "end" with the mouse through xdotool: both letters read, the
// reply composed, rewritten once and posted, the pictures and the album checked on screen by their
// colours. It quits with "Exit": status 0 and nothing on stderr but the toolkit's known lines.

#include "hands.h"
#include "session.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Where the test's targets lie in the main window's client area (THands has the components).
// On the writing pad, which is as wide as the story's header picture (420), clear of the palette.
const QPoint PadPoint(400, 150);
const QPoint ScreenPoint(500, 200);
// Inside the album's picture for any tab bar of 18 to 28 pixels, in client coordinates, and the
// same part of the picture as the album shows it, shrunk to 413 x 309.
const QRect AlbumPart(116, 100, 370, 240);
const QRect AlbumPartOfPicture(20, 24, 370, 240);

// A picture's likeness, coarse enough that a few pixels' offset or scaling does not matter.
QImage Thumbnail(const QImage &image) {
    return image.convertToFormat(QImage::Format_RGB32)
        .scaled(16, 10, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

double Difference(const QImage &left, const QImage &right) {
    const QImage a = Thumbnail(left), b = Thumbnail(right);
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

class InstalledStory : public testing::Test {
protected:
    void SetUp() override {
        if (const QString tool = TSession::MissingTool(); !tool.isEmpty())
            GTEST_SKIP() << tool.toStdString() << " is not installed";
        ASSERT_TRUE(Destination.isValid() && Home.isValid());
        QProcess install;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DESTDIR", Destination.path());
        install.setProcessEnvironment(environment);
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start("cmake", {"--install", LUNALETTA_BUILD_DIR});
        ASSERT_TRUE(install.waitForFinished(120000));
        ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
        if (!Session.Start()) GTEST_SKIP() << "no X server could be started";
        qputenv("QT_QPA_PLATFORM", "xcb");
        static int argc = 1;
        static char name[] = "installed_xwindow_test";
        static char *argv[] = {name, nullptr};
        Application = std::make_unique<QGuiApplication>(argc, argv);
    }

    // A path of the installed tree, where DESTDIR put it.
    QString Installed(const QString &path) const { return Destination.path() + path; }

    // The desktop entry's Exec line, its program and arguments as paths under DESTDIR.
    QStringList ExecLine() {
        QFile entry(Installed(LUNALETTA_INSTALL_DATADIR "/applications/org.lunaletta.Lunaletta.desktop"));
        if (!entry.open(QIODevice::ReadOnly)) return {};
        for (const QByteArray &line : entry.readAll().split('\n'))
            if (line.startsWith("Exec=")) {
                QStringList words = QString::fromUtf8(line.mid(5)).split(' ', Qt::SkipEmptyParts);
                for (QString &word : words)
                    if (word.startsWith('/')) word = Installed(word);
                return words;
            }
        return {};
    }

    QImage Picture(const char *name) const {
        return QImage(Installed(LUNALETTA_INSTALL_DATADIR "/lunaletta/scenario/") + name);
    }

    // The client area's top part, above where the message views lie.
    QImage Screen() { return Session.Shot(QRect(Client.topLeft(), QSize(630, 240))); }
    bool Shows(const QImage &picture) {
        return Difference(Screen(), picture.copy(0, 0, 630, 240)) < 12;
    }

    QTemporaryDir Destination, Home;
    TSession Session;
    std::unique_ptr<QGuiApplication> Application;
    THands Hands{Session};
    const QRect &Main = Hands.Main;
    const QRect &Client = Hands.Client;
};

TEST_F(InstalledStory, IsPlayedToTheEndWithTheMouseAndQuitWithExit) {
    const QStringList exec = ExecLine();
    ASSERT_GE(exec.size(), 2) << "no Exec line with the story's folder";
    ASSERT_TRUE(QFile::exists(exec.front())) << exec.front().toStdString();
    const QImage sky = Picture("sky.bmp"), window = Picture("window.bmp");
    const QImage postbox = Picture("postbox.bmp"), envelope = Picture("envelope.bmp");
    const QImage moon = Picture("moon.bmp");
    for (const QImage *picture : {&sky, &window, &postbox, &envelope, &moon})
        ASSERT_FALSE(picture->isNull()) << "a picture of the story was not installed";

    // Started from the menu: in the home folder, on a desktop that says it is Wayland, with no
    // platform chosen by the player; the game goes through XWayland, here the X server.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QT_QPA_PLATFORM");
    environment.insert("WAYLAND_DISPLAY", "wayland-lunaletta-test");
    environment.insert("XDG_SESSION_TYPE", "wayland");
    environment.insert("HOME", Home.path());
    Session.Game.setProcessEnvironment(environment);
    Session.Game.setWorkingDirectory(Home.path());
    Session.Game.start(exec.front(), exec.mid(1));
    ASSERT_TRUE(Session.Game.waitForStarted(5000));
    ASSERT_TRUE(Hands.FindMain())
        << "no main window: " << Session.Game.readAllStandardError().toStdString();
    const auto at = [&](QPoint point) { return Hands.At(point); };
    const auto paletteOpen = [&] { return Hands.PaletteOpen(); };
    const auto choose = [&](int k, QPoint target) { return Hands.Choose(k, target); };
    // A press here may wait up to a minute for the game's answer.
    const auto press = [&](QPoint point, const std::function<bool()> &effect) {
        return Hands.Press(point, effect, 60000);
    };
    const auto notice = [&](int width) { return Hands.Notice(width); };
    // Clicks through the story's pages until the condition holds, noting each picture that the
    // screen showed on the way, in order.
    QList<const QImage *> seen;
    const auto pageOn = [&](const std::function<bool()> &until,
                            std::initializer_list<const QImage *> pictures) {
        return Session.WaitFor([&] {
            for (const QImage *picture : pictures)
                if ((seen.isEmpty() || seen.back() != picture) && Shows(*picture))
                    seen << picture;
            if (until()) return true;
            Session.Click(at(ScreenPoint));
            return Session.WaitFor(until, 400);
        }, 120000);
    };

    // The opening scenes, up to the first letter's arrival.
    ASSERT_TRUE(Session.WaitFor([&] { return Shows(sky); })) << "the first picture is not shown";
    Keep(Session.Shot(QRect(Client.topLeft(), QSize(630, 401))), "installed-story.png");
    ASSERT_TRUE(pageOn([&] { return notice(THands::LetterNoticeWidth); },
                       {&sky, &window, &postbox, &envelope}))
        << "the first letter did not arrive";
    EXPECT_EQ(seen, (QList<const QImage *>{&sky, &window, &postbox, &envelope}));

    // The first letter: 開封する, read on the mailbox page, then 読み終えたら押してください.
    ASSERT_TRUE(Hands.Answer(THands::LetterNoticeWidth, THands::OpenButton))
        << "開封する did not respond";
    ASSERT_TRUE(press(THands::ReceiveDonePoint, [&] { return notice(THands::ReadNoticeWidth); }))
        << "読み終えたら押してください did not respond";

    // The reply: つづく, 手紙を書く, two phrases, 手紙を送る, 書き直す; then two others, posted.
    ASSERT_TRUE(Hands.Answer(THands::ReadNoticeWidth, THands::ContinueButton))
        << "つづく did not respond";
    Session.Click(at(THands::DeskTab));
    ASSERT_TRUE(press(THands::StartWritePoint, paletteOpen)) << "手紙を書く did not respond";
    const auto sendAccept = [&] { return Hands.SendAccept(); };
    ASSERT_TRUE(choose(1, at(PadPoint))) << "spring: the drop on the writing pad was ignored";
    ASSERT_TRUE(choose(1, at(PadPoint))) << "keep writing: the drop was ignored";
    ASSERT_TRUE(press(THands::SendWritePoint, sendAccept)) << "手紙を送る did not respond";
    Session.Click(Hands.Dialog.topLeft() + THands::RewriteButton);
    ASSERT_TRUE(Session.WaitFor([&] { return !sendAccept(); }));
    ASSERT_TRUE(choose(3, at(PadPoint))) << "winter: the rewrite offered no phrases";
    ASSERT_TRUE(choose(2, at(PadPoint))) << "the harbour's moon: the drop was ignored";
    Keep(Session.Shot(QRect(Client.topLeft(), QSize(630, 401))), "installed-reply.png");
    ASSERT_TRUE(press(THands::SendWritePoint, sendAccept)) << "手紙を送る did not respond";
    Session.Click(Hands.Dialog.topLeft() + THands::SendButton);
    ASSERT_TRUE(Session.WaitFor([&] { return !sendAccept(); }));

    // The second letter, after its scene at the postbox.
    seen.clear();
    ASSERT_TRUE(pageOn([&] { return notice(THands::LetterNoticeWidth); }, {&postbox, &envelope}))
        << "the second letter did not arrive";
    EXPECT_EQ(seen, (QList<const QImage *>{&postbox, &envelope}));
    ASSERT_TRUE(Hands.Answer(THands::LetterNoticeWidth, THands::OpenButton))
        << "開封する did not respond";
    ASSERT_TRUE(
        Session.WaitFor([&] { return Session.FindWindow("Lunaletta for Tovex", Hands.Main); }));

    // While the second letter is open the pages can be looked through; a filed letter picked
    // from its list is drawn again on its pad, on ruled letter paper.
    const QRect pad(Client.topLeft() + QPoint(30, 100), QSize(400, 280));
    const QColor ruled(0x80, 0x00, 0x00);
    // Picks the item of the tab's list: the list opened with a click, the item chosen with keys.
    const auto pick = [&](QPoint tab, int item) {
        Session.Click(at(tab));
        EXPECT_TRUE(Hands.OpenList(THands::SelectPoint)) << "the list's popup did not open";
        QStringList keys{"key", "--delay", "150", "Home"};
        for (int down = 1; down < item; ++down)
            keys << "Down";
        Session.Run("xdotool", keys << "Return");
    };
    // The second letter is on the mailbox's pad as it is read. The mailbox list is greyed until
    // it has been read, so the letter being written can't be drawn over; the posted reply and the
    // album can be looked through meanwhile.
    QImage reading;
    ASSERT_TRUE(Session.WaitFor([&] {
        const QImage before = Session.Shot(pad);
        QThread::msleep(300);
        reading = Session.Shot(pad);
        return reading == before && CountColour(reading, ruled) > 1000;
    })) << "the second letter is not written on letter paper";
    pick(THands::PostedTab, 1);
    EXPECT_TRUE(Session.WaitFor([&] {
        const QImage posted = Session.Shot(pad);
        return posted != reading && CountColour(posted, ruled) > 1000;
    }, 5000)) << "the posted reply is not listed";
    Keep(Session.Shot(QRect(Client.topLeft(), QSize(630, 401))), "installed-letters.png");
    // The album's item, picked, shows its picture shrunk to the album's view.
    const auto albumShows = [&](int item, const QImage &picture) {
        pick(THands::AlbumTab, item);
        const QImage shrunk =
            picture.scaled(413, 309, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return Session.WaitFor([&] {
            return Difference(Session.Shot(AlbumPart.translated(Client.topLeft())),
                              shrunk.copy(AlbumPartOfPicture)) < 16;
        }, 5000);
    };
    for (const auto &[item, picture] : {std::pair{1, &window}, std::pair{2, &envelope}})
        EXPECT_TRUE(albumShows(item, *picture)) << "album item " << item;
    Keep(Session.Shot(QRect(Client.topLeft(), QSize(630, 401))), "installed-album.png");
    Session.Click(at(THands::MailboxTab));

    // 読み終えたら押してください, and the ending: the moon over the harbour, clicked to the end,
    // when the message window goes for good.
    ASSERT_TRUE(press(THands::ReceiveDonePoint, [&] { return Shows(moon); }))
        << "the ending's picture is not shown";
    QRect messageWindow;
    ASSERT_TRUE(Session.WaitFor([&] {
        if (!Session.FindWindow("Story message", messageWindow)) return true;
        Session.Click(at(ScreenPoint));
        return Session.WaitFor([&] { return !Session.FindWindow("Story message", messageWindow); },
                               400);
    }, 120000)) << "the story did not end";

    // At the end the pages come back: the letters received are filed in the mailbox, and the
    // album holds the four pictures, the last two added in the ending while the pages were hidden.
    pick(THands::MailboxTab, 1);
    EXPECT_TRUE(Session.WaitFor([&] { return CountColour(Session.Shot(pad), ruled) > 1000; }, 5000))
        << "the first letter is not listed in the mailbox";
    const QImage first = Session.Shot(pad);
    pick(THands::MailboxTab, 2);
    EXPECT_TRUE(Session.WaitFor([&] {
        const QImage second = Session.Shot(pad);
        return second != first && CountColour(second, ruled) > 1000;
    }, 5000)) << "the second letter is not listed in the mailbox";
    const std::pair<int, const QImage *> album[] = {
        {1, &window}, {2, &envelope}, {3, &moon}, {4, &sky}};
    for (const auto &[item, picture] : album)
        EXPECT_TRUE(albumShows(item, *picture)) << "album item " << item << " at the end";

    // "Exit" from the file menu ends the game: past About and the saving switch.
    Session.Click(Main.topLeft() + QPoint(30, 10));
    Session.Run("xdotool", {"key", "Down", "Down", "Down", "Return"});
    if (!Session.Game.waitForFinished(10000)) {
        Session.Run("xdotool", {"key", "Escape"});
        FAIL() << "Exit did not end the game";
    }
    EXPECT_EQ(Session.Game.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Session.Game.exitCode(), 0);
    // The toolkit's own notes about the session are expected; nothing of the game's.
    const QStringList errors =
        QString::fromLocal8Bit(Session.Game.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    for (const QString &line : errors)
        EXPECT_TRUE(line.startsWith("QStandardPaths:") || line.startsWith("qt.qpa."))
            << "unexpected on stderr: " << line.toStdString();
}

} // namespace
