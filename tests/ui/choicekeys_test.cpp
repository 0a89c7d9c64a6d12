// Choosing without a drag: the number keys, the arrow keys with Return, and a double click choose a
// phrase as a drop does, wherever the story takes a choice; keys that name no tile choose nothing.

#include "comforts.h"
#include "letters_fixture.h"

#include "choicekeys.h"
#include "qmb_select.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// A double click as the window system hands it to a widget: the first click, then the second
// press with the double click made of it, and its release.
void DoubleClick(QWidget *widget) {
    QTest::mousePress(widget, Qt::LeftButton);
    QTest::mouseRelease(widget, Qt::LeftButton);
    QTest::mousePress(widget, Qt::LeftButton);
    QTest::mouseDClick(widget, Qt::LeftButton);
    QTest::mouseRelease(widget, Qt::LeftButton);
}

struct TWay {
    const char *name;
    std::function<void(TDorazuMain &, TSelecter &)> chooseSecond; // chooses the second tile
};

const TWay Ways[] = {
    {"2 on the palette", [](TDorazuMain &, TSelecter &palette) { Press(&palette, Qt::Key_2); }},
    {"2 on the main window", [](TDorazuMain &main, TSelecter &) { Press(&main, Qt::Key_2); }},
    {"Down Down Down Up Return",
     [](TDorazuMain &main, TSelecter &palette) {
         Press(&palette, Qt::Key_Down);
         Press(&main, Qt::Key_Down);
         Press(&main, Qt::Key_Down);  // round to the first
         Press(&palette, Qt::Key_Up); // back round to the second
         Press(&main, Qt::Key_Return);
     }},
    {"a double click on the tile",
     [](TDorazuMain &, TSelecter &palette) { DoubleClick(palette.Label2); }},
    {"a double click on the tile's rim",
     [](TDorazuMain &, TSelecter &palette) { DoubleClick(palette.Panel2); }},
};

// Before a way chooses, the keys that name no tile: a third tile of two, 7, Return with no tile
// marked, and Space.
void ChooseNothing(TDorazuMain &main, TSelecter &palette) {
    Press(&palette, Qt::Key_3);
    Press(&main, Qt::Key_7);
    Press(&main, Qt::Key_Return);
    Press(&palette, Qt::Key_Space);
    Press(&palette, Qt::Key_2, true); // a repeat of a key held from before
    EXPECT_FALSE(main.Record->Story.SelectDone);
    EXPECT_TRUE(palette.isVisible());
}

struct TPlace {
    const char *name;
    const char *title;
    std::function<void(TLetterGame &)> before; // brings the story to the choice
    std::function<bool(TLetterGame &)> chose;  // the story went on with the second phrase
};

const TPlace Places[] = {
    {"the event screen",
     "<ml_event><select a><item 7>なな</item><item 8>はち</item></select>"
     "<parmeq a 8><album x.bmp はちの絵></parmeq></ml_event><fileread end>",
     [](TLetterGame &) {}, [](TLetterGame &game) { return game.Main->AlbumSelect->count() == 1; }},
    {"a message",
     "<ml_event><meswinon>どちら<select a><item 7>なな</item><item 8>はち</item></select>"
     "<parmeq a 8><album x.bmp はちの絵></parmeq></ml_event><fileread end>",
     [](TLetterGame &game) {
         ASSERT_TRUE(Until([&] { return MessageWaits(*game.Main, TPageWait::Click); }));
         Press(game.Main, Qt::Key_Space);
     },
     [](TLetterGame &game) { return game.Main->AlbumSelect->count() == 1; }},
    {"the letter pad",
     "<ml_send><title>返事</title><select a><item 7>なな</item><item 8>はち</item></select>"
     "<parmeq a 8>はちです</parmeq></ml_send><fileread end>",
     [](TLetterGame &game) {
         ASSERT_TRUE(Until([&] { return !game.Main->StartWrite->isHidden(); }));
         game.Main->StartWrite->click();
     },
     [](TLetterGame &game) {
         if (!game.Main->SendWrite->isHidden()) game.Main->SendWrite->click();
         return game.Main->Record->Sent.size() == 1 && Text(game.Main->Record->Sent[0].Body) == "はちです";
     }},
};

TEST(ChoiceKeys, EachWayChoosesAsADropDoesAtEachPlace) {
    for (const TPlace &place : Places) {
        for (const TWay &way : Ways) {
            SCOPED_TRACE(std::string(place.name) + ", " + way.name);
            TLetterGame game;
            game.Answers.LeaveOthers = true;
            game.Answers.Expect("SendDialog",
                                [](QWidget *dialog) { ClickButton(dialog, "つづく"); });
            game.Answers.Expect("SendAccept",
                                [](QWidget *dialog) { ClickButton(dialog, "手紙を送る"); });
            game.Play(place.title);
            place.before(game);
            ASSERT_TRUE(Until([&] { return game.Selecter->isVisible(); }));
            EXPECT_EQ(game.Selecter->Label2->accessibleName(), "はち");
            ChooseNothing(*game.Main, *game.Selecter);
            way.chooseSecond(*game.Main, *game.Selecter);
            EXPECT_TRUE(game.Main->Record->Story.SelectDone);
            EXPECT_EQ(game.Main->Record->Story.SelectValue, 8);
            EXPECT_TRUE(game.Selecter->isHidden());
            EXPECT_TRUE(Until([&] { return place.chose(game); }));
        }
    }
}

// A double click whose first click brought the choice, on the button or on the picture, has its
// second press land on the palette if it comes up under the pointer: that chooses nothing, and the
// palette stands clear of the button. A double click on a tile after it then chooses.
TEST(ChoiceKeys, ADoubleClickBegunBeforeThePaletteChoosesNothing) {
    struct Case {
        const char *name;
        const char *title;
        std::function<QWidget *(TDorazuMain &)> opener; // where the first click goes
        std::function<bool(TDorazuMain &)> ready;       // the story waits for that click
    };
    const Case cases[] = {
        {"手紙を書く",
         "<ml_send><title>返事</title><select a><item 7>なな</item><item 8>はち</item></select>"
         "</ml_send><fileread end>",
         [](TDorazuMain &main) -> QWidget * {
             main.MailManeger->setCurrentWidget(main.TabWrite); // where the player sees it
             return main.StartWrite;
         },
         [](TDorazuMain &main) { return !main.StartWrite->isHidden(); }},
        {"the picture screen",
         "<ml_event>いち<select a><item 7>なな</item><item 8>はち</item></select>"
         "</ml_event><fileread end>",
         [](TDorazuMain &main) -> QWidget * { return main.MainScreen; },
         [](TDorazuMain &main) { return MessageWaits(main, TPageWait::Click); }},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        TLetterGame game;
        game.Play(test.title);
        ASSERT_TRUE(Until([&] { return test.ready(*game.Main); }));
        QWidget *opener = test.opener(*game.Main);
        ASSERT_TRUE(opener->isVisible());
        QTest::mousePress(opener, Qt::LeftButton);
        QTest::mouseRelease(opener, Qt::LeftButton);
        TSelecter &palette = *game.Selecter;
        ASSERT_TRUE(Until([&] { return palette.isVisible(); }));
        // The second press, on the tile that came under the pointer.
        QTest::mousePress(palette.Label1, Qt::LeftButton);
        QTest::mouseDClick(palette.Label1, Qt::LeftButton);
        QTest::mouseRelease(palette.Label1, Qt::LeftButton);
        EXPECT_FALSE(game.Main->Record->Story.SelectDone);
        EXPECT_TRUE(palette.isVisible());
        const QRect button(opener->mapToGlobal(QPoint(0, 0)), opener->size());
        if (opener != game.Main->MainScreen) {
            EXPECT_FALSE(palette.frameGeometry().intersects(button))
                << "the palette covers the button that brought it";
        }

        DoubleClick(palette.Label2);
        EXPECT_TRUE(game.Main->Record->Story.SelectDone);
        EXPECT_EQ(game.Main->Record->Story.SelectValue, 8);
    }
}

// The marked tile wears the drag colour, and a new choice starts with none marked.
TEST(ChoiceKeys, TheMarkIsShownAndForgottenWithTheChoice) {
    TLetterGame game;
    game.Play("<ml_event><select a><item 1>いち</item><item 2>に</item></select>"
              "<select b><item 3>さん</item><item 4>し</item></select></ml_event><fileread end>");
    TSelecter &palette = *game.Selecter;
    ASSERT_TRUE(Until([&] { return palette.isVisible(); }));
    Press(&palette, Qt::Key_Up);
    EXPECT_EQ(game.Main->ChoiceKeys->Marked(), 2);
    EXPECT_EQ(palette.Label2->palette().color(palette.Label2->backgroundRole()), QColor(0, 255, 0));
    EXPECT_NE(palette.Label1->palette().color(palette.Label1->backgroundRole()), QColor(0, 255, 0));
    Press(&palette, Qt::Key_Enter);
    EXPECT_EQ(game.Main->Record->Story.SelectValue, 2);
    ASSERT_TRUE(Until([&] { return palette.isVisible() && palette.Label1->text() == "さん"; }));
    EXPECT_EQ(game.Main->ChoiceKeys->Marked(), 0);
    EXPECT_NE(palette.Label2->palette().color(palette.Label2->backgroundRole()), QColor(0, 255, 0));
    Press(&palette, Qt::Key_1);
    EXPECT_EQ(game.Main->Record->Story.SelectValue, 3);
}

// A drag takes the mark away with its colour, whichever tile it starts on and wherever it ends:
// Return chooses no tile that does not look marked.
TEST(ChoiceKeys, ADragTakesTheMarkAway) {
    for (const int dragged : {2, 1}) {
        SCOPED_TRACE(dragged);
        TLetterGame game;
        game.Play("<ml_event><select a><item 1>いち</item><item 2>に</item></select>"
                  "</ml_event><fileread end>");
        TSelecter &palette = *game.Selecter;
        ASSERT_TRUE(Until([&] { return palette.isVisible(); }));
        Press(&palette, Qt::Key_Up);
        ASSERT_EQ(game.Main->ChoiceKeys->Marked(), 2);

        // Dropped where nothing takes it: the offscreen platform ends every drag so.
        QLabel *label = dragged == 1 ? palette.Label1 : palette.Label2;
        const QPoint from = label->rect().center();
        QTest::mousePress(label, Qt::LeftButton, {}, from);
        QTest::mouseMove(label, from + QPoint(QApplication::startDragDistance() + 8, 0));
        QTest::mouseRelease(label, Qt::LeftButton, {}, from);
        EXPECT_EQ(game.Main->ChoiceKeys->Marked(), 0);
        for (const QLabel *tile : {palette.Label1, palette.Label2})
            EXPECT_NE(tile->palette().color(tile->backgroundRole()), QColor(0, 255, 0))
                << tile->objectName().toStdString();
        Press(&palette, Qt::Key_Return);
        EXPECT_FALSE(game.Main->Record->Story.SelectDone);
        EXPECT_TRUE(palette.isVisible());
    }
}

} // namespace
