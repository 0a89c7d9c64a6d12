// The configuration dialog and the about box, opened from the menu.

#include "game.h"

#include "euc.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <map>
#include <vector>

namespace {

TEST(Configuration, ListsTheFontFamiliesAndOpensBesideTheMainWindowEachTime) {
    TGame game;
    game.Write("title.mle", "<fileread end>");
    game.Start();
    TZazaConfig &config = *game.Forms->Config;
    EXPECT_EQ(config.size(), QSize(420, 204));
    EXPECT_FALSE(config.CheckBox2->isEnabled());
    EXPECT_TRUE(config.CheckBox1->isChecked());

    game.Main().move(100, 80);
    game.Main().menu_config->trigger();
    EXPECT_TRUE(config.isVisible());
    // Filled when first opened, not at start-up.
    for (QComboBox *list : {config.ComboBox1, config.ComboBox2, config.ComboBox3}) {
        QStringList items;
        for (int at = 0; at < list->count(); ++at)
            items << list->itemText(at);
        EXPECT_EQ(items, QFontDatabase::families());
        EXPECT_EQ(list->currentIndex(), -1) << "nothing selected";
    }
    EXPECT_FALSE(config.isModal());
    EXPECT_EQ(config.pos(), game.Main().pos() + QPoint(32, 32));

    // Chosen again while open, it follows the main window without closing first.
    game.Main().move(300, 200);
    game.Main().menu_config->trigger();
    EXPECT_TRUE(config.isVisible());
    EXPECT_EQ(config.pos(), game.Main().pos() + QPoint(32, 32));

    config.Button1->click();
    EXPECT_FALSE(config.isVisible());
}

// Unchecking moves a message that is on screen at once; with the display off it only changes
// what the next display shows.
TEST(Configuration, TheWindowSwitchMovesAMessageAtOnce) {
    TGame game;
    game.Write("title.mle", "<ml_event><meswinon>見る</ml_event><ml_event><meswinoff></ml_event>"
                            "<fileread end>");
    game.Start();
    TZazaConfig &config = *game.Forms->Config;
    ASSERT_TRUE(TGame::WaitFor([&] { return game.MainText.contains("見る"); }));
    EXPECT_TRUE(game.MessageWindow().isVisible());

    config.CheckBox1->click();
    EXPECT_FALSE(game.Main().Record->Settings.MessageWindowOn);
    EXPECT_TRUE(game.Main().MainMessage->isVisible());
    EXPECT_FALSE(game.MessageWindow().isVisible());
    config.CheckBox1->click();
    EXPECT_FALSE(game.Main().MainMessage->isVisible());
    EXPECT_TRUE(game.MessageWindow().isVisible());

    TGame::Click(game.Main().MainScreen);
    ASSERT_TRUE(TGame::WaitFor([&] { return game.Main().Story->isFinished(); }));
    config.CheckBox1->click();
    EXPECT_FALSE(game.Main().MainMessage->isVisible()) << "the display is off";
    EXPECT_FALSE(game.MessageWindow().isVisible());
}

// A family picked in the first list draws the next page of both views: the second page comes
// out other than in a game where nothing was picked.
TEST(Configuration, TheEventFontReachesTheNextPageOfBothViews) {
    const QString family = QStringLiteral("IPAMincho");
    ASSERT_TRUE(QFontDatabase::families().contains(family));
    auto secondPage = [&](bool pick) {
        TGame game;
        game.Write("title.mle", "<ml_event><meswinon>一頁<pause>漢字の頁</ml_event><fileread end>");
        game.Start();
        EXPECT_TRUE(TGame::WaitFor([&] { return game.MainText.contains("一頁"); }));
        if (pick) {
            game.Main().menu_config->trigger();
            QComboBox *list = game.Forms->Config->ComboBox1;
            list->setCurrentIndex(list->findText(family));
            emit list->activated(list->currentIndex());
        }
        TGame::Click(game.Main().MainScreen);
        EXPECT_TRUE(TGame::WaitFor([&] { return game.MainText.contains("漢字の頁"); }));
        return std::pair{game.Main().MainMessage->Shown(),
                         game.MessageWindow().WinMessage->Shown()};
    };
    const auto [mainPlain, windowPlain] = secondPage(false);
    const auto [mainPicked, windowPicked] = secondPage(true);
    EXPECT_NE(mainPlain, mainPicked);
    EXPECT_NE(windowPlain, windowPicked);
}

// The second list steers the mailbox pad alone, the third the writing pad and the posted-letters
// pad: a letter drawn after the pick comes out other than before it on those pads only.
TEST(Configuration, TheLetterFontsReachTheirOwnPadsAndNoOther) {
    const QString family = QStringLiteral("IPAMincho");
    ASSERT_TRUE(QFontDatabase::families().contains(family));
    struct Case {
        const char *list;
        std::vector<const char *> steered;
    };
    const Case cases[] = {{"ComboBox2", {"PostLetter"}}, {"ComboBox3", {"Writeing", "CarbonCopy"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list);
        TGame game;
        game.Picture("header.bmp", {573, 40}, QColor(200, 200, 255));
        game.Picture("footer.bmp", {573, 20}, QColor(200, 255, 200));
        game.Write("title.mle", "<fileread end>");
        game.Start();
        TDorazuMain &main = game.Main();
        const std::string body = Euc("漢字で書いた手紙の本文");
        main.AddReceivedLetter(body, "mail", "header.bmp", "footer.bmp");
        main.AddSentLetter(body, "sendmail", "header.bmp", "footer.bmp");
        // Each pad draws the same letter anew: the mailbox and posted-letters pads from their
        // lists, the writing pad as the story writes on it.
        auto drawAll = [&] {
            emit main.ReceiveSelect->activated(0);
            emit main.SendSelect->activated(0);
            main.SetPaper(TLetterPad::Writeing, "header.bmp");
            main.WriteLetter(TLetterPad::Writeing, body);
            std::map<std::string, QImage> shown;
            for (TLetterpad *pad : {main.PostLetter, main.Writeing, main.CarbonCopy})
                shown[pad->objectName().toStdString()] = pad->Shown();
            return shown;
        };
        const auto before = drawAll();
        main.menu_config->trigger(); // the lists are filled when the dialog first opens
        auto *list = game.Forms->Config->findChild<QComboBox *>(c.list);
        list->setCurrentIndex(list->findText(family));
        emit list->activated(list->currentIndex());
        const auto after = drawAll();
        for (TLetterpad *pad : {main.PostLetter, main.Writeing, main.CarbonCopy}) {
            const std::string name = pad->objectName().toStdString();
            const bool steered =
                std::find_if(c.steered.begin(), c.steered.end(),
                             [&](const char *other) { return name == other; }) != c.steered.end();
            EXPECT_EQ(pad->TextFont.Font.family() == family, steered) << name;
            EXPECT_EQ(before.at(name) != after.at(name), steered) << name;
        }
    }
}

TEST(AboutBox, ShowsTheKernelAndClosesOnItsButton) {
    TGame game;
    game.Write("title.mle", "<fileread end>");
    game.Start();
    TInformation &about = *game.Forms->Information;
    for (int opening = 0; opening < 2; ++opening) {
        int result = -1;
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(about.isVisible());
            EXPECT_EQ(QApplication::activeModalWidget(), &about);
            about.Button1->click();
        });
        game.Main().info->trigger();
        result = about.result();
        EXPECT_EQ(result, 1);
        EXPECT_FALSE(about.isVisible());
    }
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Information"));
    EXPECT_EQ(about.Label1->text(), QStringLiteral("daride"));
    EXPECT_EQ(about.Label2->text(), QStringLiteral("QMB-Orvi23 Ver 0.83"));
    EXPECT_EQ(about.Button1->text(), QStringLiteral("りょうかい"));
    EXPECT_FALSE(about.Image1->pixmap().isNull()) << "the program's icon";
}

// The icon compiled into the program shows as its picture does, pixel for pixel.
TEST(InformationBox, TheProgramsIconIsItsPicture) {
    const QIcon drawn(QStringLiteral(ICON_PNG));
    ASSERT_FALSE(drawn.isNull());
    for (const QSize size : {QSize(64, 64), QSize(32, 32), QSize(16, 16)}) {
        SCOPED_TRACE(size.width());
        EXPECT_EQ(ProgramIcon().pixmap(size).toImage(), drawn.pixmap(size).toImage());
    }
}

} // namespace
