// The main window playing event scenes: pages turned by clicks, the click wait, the message
// display and its background, pictures that can't be loaded, and errors that end the story.

#include "game.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QMenuBar>
#include <QMessageBox>
#include <QTabWidget>

namespace {

bool StoryEnded(const TGame &game) {
    return game.Main().Story->isFinished();
}

// A title.mle holding only a fileread end tag starts the window without showing any scene; then
// sizes, hidden views, tab order, menus and object names are compared against fixed values.
TEST(MainWindow, HasItsFormsLayout) {
    TGame game;
    game.Write("title.mle", "<fileread end>");
    game.Start();
    TDorazuMain &main = game.Main();

    EXPECT_EQ(main.windowTitle(), QStringLiteral("Lunaletta for Tovex Ver0.83"));
    EXPECT_EQ(main.centralWidget()->size(), QSize(630, 401));
    // Equal minimum and maximum sizes show the window has a fixed size, and the missing maximize
    // button agrees with that.
    EXPECT_EQ(main.minimumSize(), main.maximumSize()) << "the window can't be resized";
    EXPECT_FALSE(main.windowFlags() & Qt::WindowMaximizeButtonHint);
    // MainScreen is 632 wide while the central widget is 630. The message view sits on the screen
    // at (24, 248), an offset the background test relies on.
    EXPECT_EQ(main.MainScreen->geometry(), QRect(0, 0, 632, 401));
    EXPECT_EQ(main.MainMessage->geometry(), QRect(24, 248, 585, 137));
    EXPECT_EQ(main.MailManeger->geometry(), QRect(16, 8, 601, 385));
    EXPECT_FALSE(main.MainMessage->isVisible());
    EXPECT_FALSE(main.MailManeger->isVisible());
    EXPECT_FALSE(game.MessageWindow().isVisible());

    QStringList tabs;
    for (int at = 0; at < main.MailManeger->count(); ++at)
        tabs << main.MailManeger->tabText(at);
    EXPECT_EQ(tabs, (QStringList{"書斎", "郵便箱", "投函文章", "アルバム"}));
    EXPECT_EQ(main.MailManeger->currentWidget(), main.TabReceive);

    QStringList menu;
    for (QAction *item : main.menuBar()->actions())
        menu << item->text();
    EXPECT_EQ(menu, (QStringList{"ふぁいる(&F)", "せってい(&C)", "ログ", "はじめから"}));
    // A menu item with no submenu acts as soon as it is picked instead of opening a list.
    EXPECT_EQ(main.menu_config->menu(), nullptr) << "acts at once";
    QStringList file;
    // Separators have no text, so they are recorded as "-" to keep their place in the compared
    // list.
    for (QAction *item : main.FileMenu->actions())
        file << (item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(file, (QStringList{"About", "進みぐあいを保存する", "-", "Exit"}));

    // Each object name may be found under the main window or under the separate message window;
    // WinMessage is taken from the latter below.
    for (const char *name : {"MainScreen", "MainMessage", "MailManeger", "WinMessage"})
        EXPECT_TRUE(main.findChild<QWidget *>(name) ||
                    game.MessageWindow().findChild<QWidget *>(name))
            << name;
}

// One page takes one click, n pages n clicks, whichever of the three places is clicked; both
// views get every page; the last page stays until its click.
TEST(MainWindow, EventTextTurnsPageByPageOnClicks) {
    // The same story is replayed for each click target with a fresh TGame, so no click or page
    // state carries over between runs.
    for (const char *target : {"MainScreen", "MainMessage", "WinMessage"}) {
        SCOPED_TRACE(target);
        TGame game;
        game.Write("title.mle", "<ml_event><meswinon>一頁<pause>二頁<pause>三頁</ml_event>"
                                "<fileread end>");
        game.Start();
        QWidget *clicked = game.Main().findChild<QWidget *>(target);
        // When findChild finds no such child of the main window, the message window's WinMessage
        // is used.
        if (!clicked) clicked = game.MessageWindow().WinMessage;

        const QStringList pages{"一頁", "二頁", "三頁"};
        for (int at = 0; at < pages.size(); ++at) {
            // MainText and WinText collect what the two views received, so both must hold the
            // current page before the click, with MessageBusy still set.
            ASSERT_TRUE(TGame::WaitFor([&] { return game.MainText.contains(pages[at]); }));
            EXPECT_TRUE(game.WinText.contains(pages[at]));
            EXPECT_TRUE(game.Main().Record->Story.MessageBusy);
            // The next page is checked as absent only while one remains, after the first and
            // second of three, which shows that a page waits for its click.
            if (at + 1 < pages.size()) {
                EXPECT_FALSE(game.MainText.contains(pages[at + 1]));
            }
            TGame::Click(clicked);
        }
        // The third click releases the last page; the story then finishes, MessageBusy clears and
        // LastError is empty.
        ASSERT_TRUE(TGame::WaitFor([&] { return StoryEnded(game); }));
        EXPECT_FALSE(game.Main().Record->Story.MessageBusy);
        EXPECT_EQ(game.Main().Story->LastError(), "");
    }
}

TEST(MainWindow, AClickBeforeAMessageStartsDoesNotCount) {
    TGame game;
    // The missing picture brings up a message box before the text. OnBox runs while that box is
    // handled, so its click lands before any message waits.
    game.Write("title.mle", "<ml_event><picture nothere.bmp>はじめ</ml_event><fileread end>");
    // The story holds on the box of the missing picture; the player clicks the screen meanwhile.
    bool clicked = false;
    game.OnBox = [&](QMessageBox &) {
        TGame::Click(game.Main().MainScreen);
        // ClickFlag is read right after that click, to show the click was recorded first and
        // dropped later.
        clicked = game.Main().Record->Story.ClickFlag;
    };
    game.Start();

    ASSERT_TRUE(TGame::WaitFor([&] { return game.MainText.contains("はじめ"); }));
    EXPECT_TRUE(clicked);
    // Once the message starts, ClickFlag must be false again and MessageBusy true, so one more
    // click is still needed to end the story.
    EXPECT_FALSE(game.Main().Record->Story.ClickFlag) << "the earlier click is forgotten";
    EXPECT_TRUE(game.Main().Record->Story.MessageBusy);
    TGame::Click(game.Main().MainScreen);
    EXPECT_TRUE(TGame::WaitFor([&] { return StoryEnded(game); }));
}

TEST(MainWindow, ClickWaitShowsTheTextThenWaitsForOneMoreClick) {
    TGame game;
    game.Picture("after.bmp", {630, 401}, QColor(0, 200, 0));
    game.Write("title.mle",
               "<ml_event>読む<clickwait><picture after.bmp></ml_event><fileread end>");
    game.Start();
    ASSERT_TRUE(TGame::WaitFor([&] { return game.MainText.contains("読む"); }));
    // The first click ends the text; the second, further down, is the one clickwait consumes.
    TGame::Click(game.Main().MainScreen); // the last page of the text
    // LastWait reaching TWait::Click shows the story is in the click wait, with MessageBusy
    // already clear and the picture not yet loaded.
    ASSERT_TRUE(TGame::WaitFor([&] { return game.Main().Record->LastWait == TWait::Click; }));
    EXPECT_FALSE(game.Main().Record->Story.MessageBusy);
    EXPECT_TRUE(game.Main().MainScreen->Picture.isNull()) << "clickwait holds the picture back";

    TGame::Click(game.Main().MainScreen);
    ASSERT_TRUE(TGame::WaitFor([&] { return StoryEnded(game); }));
    // After the second click the picture is drawn, and the pixel at (10, 10) carries the green the
    // file was made with.
    EXPECT_EQ(game.Main().MainScreen->Picture.pixelColor(10, 10), QColor(0, 200, 0));
}

// The message display goes to the message window or to the view over the screen, as the
// configuration's switch says, and meswinoff hides both.
TEST(MainWindow, MessageDisplaySwitchFollowsTheWindowSetting) {
    // Settings.MessageWindowOn is true unless CheckBox1 in the configuration form is clicked after
    // Start; the check below confirms the switch took.
    for (const bool windowOn : {true, false}) {
        SCOPED_TRACE(windowOn ? "message window" : "view over the screen");
        TGame game;
        game.Write("title.mle", "<ml_event><meswinon>表示</ml_event>"
                                "<ml_event><meswinoff>隠す</ml_event><fileread end>");
        game.Start();
        if (!windowOn) game.Forms->Config->CheckBox1->click();
        EXPECT_EQ(game.Main().Record->Settings.MessageWindowOn, windowOn);

        ASSERT_TRUE(TGame::WaitFor([&] { return game.MainText.contains("表示"); }));
        EXPECT_TRUE(game.Main().Record->Scene.MessageShow);
        // With the window on only the separate message window shows; with it off only MainMessage
        // over the screen shows.
        EXPECT_EQ(game.MessageWindow().isVisible(), windowOn);
        EXPECT_EQ(game.Main().MainMessage->isVisible(), !windowOn);
        TGame::Click(game.Main().MainScreen);

        // Text after meswinoff goes into hidden views; the player still clicks through it.
        ASSERT_TRUE(TGame::WaitFor([&] { return game.MainText.contains("隠す"); }))
            << game.MainText.toStdString() << " busy " << game.Main().Record->Story.MessageBusy
            << " click " << game.Main().Record->Story.ClickFlag << " error "
            << game.Main().Story->LastError();
        // meswinoff clears Scene.MessageShow and hides both views, yet the text still reaches
        // MainText and still needs a click.
        EXPECT_FALSE(game.Main().Record->Scene.MessageShow);
        EXPECT_FALSE(game.MessageWindow().isVisible());
        EXPECT_FALSE(game.Main().MainMessage->isVisible());
        TGame::Click(game.Main().MainScreen);
        EXPECT_TRUE(TGame::WaitFor([&] { return StoryEnded(game); }));
    }
}

// Inside the frame only the picture's blue is left, on the frame the top bit of each colour:
// every pixel of the view's background against the screen under it.
TEST(MainWindow, MessageBackgroundIsTheScreenAndedWithBlueInAGreyFrame) {
    TGame game;
    // Each channel varies with position (x*7, y*5 and x+y, each wrapped to 0..255), so a wrong bit
    // or a shifted offset shows in many pixels. At (40, 60) the colour is (24, 44, 100).
    QImage screen(630, 401, QImage::Format_RGB32);
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            screen.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, (x + y) & 255));
    screen.save(QString::fromStdString((game.Dir.Path / "screen.bmp").string()), "BMP");
    // The picture is drawn before meswinon, and the message view's background is compared against
    // that picture.
    game.Write("title.mle", "<ml_event><picture screen.bmp><meswinon></ml_event><fileread end>");
    game.Start();
    ASSERT_TRUE(TGame::WaitFor([&] { return StoryEnded(game); }));

    const QImage back = game.Main().MainMessage->BackBitmap;
    ASSERT_EQ(back.size(), QSize(585, 137));
    // Mismatches are counted instead of being asserted pixel by pixel, so a failure gives one
    // report.
    int wrong = 0;
    for (int y = 0; y < back.height(); ++y) {
        for (int x = 0; x < back.width(); ++x) {
            // The frame is the one-pixel border: columns 0 and 584, and rows 0 and 136.
            const bool frame = x == 0 || y == 0 || x == back.width() - 1 || y == back.height() - 1;
            // The view lies at (24, 248) on the screen, so view pixel (x, y) is over screen pixel
            // (24+x, 248+y).
            const QRgb under = screen.pixel(24 + x, 248 + y);
            // Alpha stays FF. The frame mask keeps bit 7 of each channel and the inside mask keeps
            // only blue, so (24, 44, 100) gives (0, 0, 100) inside and (0, 0, 0) on the frame.
            const QRgb expected = under & (frame ? 0xFF808080u : 0xFF0000FFu);
            if (back.pixel(x, y) != expected) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(MainWindow, APictureThatCannotBeLoadedShowsOneBoxAndTheStoryGoesOn) {
    // One name has no file at all; the other file exists, but its suffix names no image format.
    // Both must give the same single box.
    for (const char *file : {"nothere.bmp", "picture.xyz"}) {
        SCOPED_TRACE(file);
        TGame game;
        game.Picture("first.bmp", {630, 401}, QColor(200, 0, 0));
        game.Picture("picture.xyz", {630, 401}, QColor(0, 0, 200)); // no format has that name
        game.Write("title.mle", std::string("<ml_event><picture first.bmp><picture ") + file +
                                    ">あとの話</ml_event><fileread end>");
        game.Start();
        ASSERT_TRUE(TGame::WaitFor([&] { return game.MainText.contains("あとの話"); }));
        // Boxes holds the text of each message box shown, so exactly one entry shows the failure
        // is reported once and the story still reaches the later text.
        EXPECT_EQ(game.Boxes, QStringList{QString(file) + " がオープンできません"});
        // The picture that failed leaves the screen as first.bmp drew it, red at (5, 5).
        EXPECT_EQ(game.Main().MainScreen->Picture.pixelColor(5, 5), QColor(200, 0, 0));
    }
}

TEST(MainWindow, MissingFixedPicturesGiveOneBoxEachAtStartUp) {
    // Each flag set to false is paired with a box naming that picture, and when both are false the
    // two boxes come in the order shutter first, then message back.
    struct Case {
        bool shutter, messageBack;
        QStringList boxes;
    };
    const Case cases[] = {
        {false, true, {"shuter01.bmp がオープンできません"}},
        {true, false, {"mesback.bmp がオープンできません"}},
        {false, false, {"shuter01.bmp がオープンできません", "mesback.bmp がオープンできません"}},
    };
    for (const Case &c : cases) {
        TGame game({.Shutter = c.shutter, .MessageBack = c.messageBack});
        game.Write("title.mle", "<ml_event><meswinon>動く</ml_event><fileread end>");
        game.Start();
        // Boxes are checked right after Start and again after the story ends, so the missing
        // pictures are reported only at start-up.
        EXPECT_EQ(game.Boxes, c.boxes);
        ASSERT_TRUE(TGame::WaitFor([&] { return game.MainText.contains("動く"); }));
        TGame::Click(game.Main().MainScreen);
        EXPECT_TRUE(TGame::WaitFor([&] { return StoryEnded(game); }));
        EXPECT_EQ(game.Boxes, c.boxes);
    }
}

// An error that ends the story is shown to the player, once, and the window stays open.
TEST(MainWindow, AnErrorThatEndsTheStoryIsShownInABox) {
    struct Case {
        const char *title;
        const char *said; // part of what the box says
    };
    // The cases are an empty file, a misspelled tag, a fileread of a file never written, and a
    // parameter value with the letter O after the 1; each one ends the story with an error.
    const Case cases[] = {
        {"", "title.mle: the story came back to this file without showing anything"},
        {"<ml_evnet>綴りちがい</ml_evnet>", "title.mle: the story came back to this file"},
        {"<fileread a.mle>", "a.mle"},
        {"<ml_event><parmset x 1O 0></ml_event>", "is not a number"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        TGame game;
        game.Write("title.mle", c.title);
        game.Start();
        QMessageBox *box = nullptr;
        ASSERT_TRUE(TGame::WaitFor([&] {
            // The box is found under the main window by its object name StoryError and is polled
            // until it is visible.
            box = game.Main().findChild<QMessageBox *>("StoryError");
            return box && box->isVisible();
        }));
        // One Japanese sentence first, then the file and the reason.
        EXPECT_TRUE(box->text().startsWith(TDorazuMain::StoryErrorLead + "\n\n"))
            << box->text().toStdString();
        // The expected text is rebuilt from the fixed Japanese sentence plus whatever follows the
        // lead and the blank line. This pins StoryErrorLead to that sentence and leaves the rest
        // free.
        EXPECT_EQ(box->text(), "シナリオにエラーがあったため、物語はここで止まりました。\n\n" +
                                   box->text().mid(TDorazuMain::StoryErrorLead.size() + 2));
        EXPECT_TRUE(box->text().contains(c.said)) << box->text().toStdString();
        EXPECT_TRUE(StoryEnded(game));
        // The story has finished, but the main window stays visible.
        EXPECT_TRUE(game.Main().isVisible());
    }
}

} // namespace
