// Skipping: Ctrl held turns the pages and answers click waits, stops at a choice, a notice and a
// button and answers none of them, and stops at once when Ctrl is let go.

#include "comforts.h"
#include "letters_fixture.h"

#include "qmb_select.h"
#include "skipper.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

void Ctrl(QWidget *window, bool held) {
    QKeyEvent key(held ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Control,
                  held ? Qt::ControlModifier : Qt::NoModifier);
    QApplication::sendEvent(window, &key);
}

TEST(Skipper, StopsAtAChoiceANoticeAndAButtonAndAnswersNone) {
    TLetterGame game;
    bool noticeLeftOpen = false;
    game.Answers.Expect("ReceiveDialog", [&](QWidget *dialog) {
        // The skipping that brought the story here ends at the notice without answering it.
        EXPECT_TRUE(Until([&] { return !game.Main->Skipper->Skipping(); }));
        noticeLeftOpen = dialog->isVisible();
        ClickButton(dialog, "開封する");
    });
    game.Play("<ml_event><meswinon>いち<pause>に<w>さん<pause>し<clickwait>ご"
              "<select a><item 1>えらぶ</item><item 2>べつ</item></select>ろく</ml_event>"
              "<ml_receive><title>ふみ</title>本文<readdone></ml_receive>"
              "<ml_event><meswinon>なな<pause>はち</ml_event><fileread end>");
    TDorazuMain *main = game.Main;
    TSkipper *skipper = main->Skipper;
    ASSERT_TRUE(Until([&] { return MessageWaits(*main, TPageWait::Click); }));

    Ctrl(main, true);
    EXPECT_TRUE(skipper->Skipping());
    ASSERT_TRUE(Until([&] { return game.Selecter->isVisible(); }));
    ASSERT_TRUE(Until([&] { return !skipper->Skipping(); }));
    // Pages いち, に (its pause), さん, し, the click wait, and ご before the palette.
    EXPECT_EQ(skipper->Turned, 6);
    EXPECT_FALSE(main->Record->Story.SelectDone);
    EXPECT_TRUE(game.Selecter->isVisible());
    Ctrl(main, false);

    // Held again at the choice, it does not choose.
    Ctrl(main, true);
    EXPECT_FALSE(skipper->Skipping());
    Ctrl(main, false);
    Press(game.Selecter, Qt::Key_2);
    ASSERT_TRUE(Until([&] { return MessageWaits(*main, TPageWait::Click); }));

    Ctrl(main, true);
    ASSERT_TRUE(Until([&] { return !main->ReceiveDone->isHidden(); }));
    EXPECT_TRUE(noticeLeftOpen);
    EXPECT_FALSE(skipper->Skipping());
    EXPECT_TRUE(main->Record->Story.WaitFlag);
    Ctrl(main, false);
    Ctrl(main, true); // held again at the button: it does not press it
    EXPECT_FALSE(skipper->Skipping());
    EXPECT_TRUE(main->Record->Story.WaitFlag);
    Ctrl(main, false);
    main->ReceiveDone->click();

    ASSERT_TRUE(Until([&] { return MessageWaits(*main, TPageWait::Click); }));
    Ctrl(main, true);
    ASSERT_TRUE(Until([&] { return main->Story->isFinished(); }));
    EXPECT_TRUE(Until([&] { return !skipper->Skipping(); }));
    Ctrl(main, false);
    EXPECT_EQ(main->Record->Story.SelectValue, 2);
    EXPECT_EQ(main->ReceiveSelect->count(), 1);
    EXPECT_TRUE(game.Answers.Done());
}

TEST(Skipper, LettingGoOfCtrlStopsAtOnce) {
    TLetterGame game;
    std::string pages = "<ml_event><meswinon>";
    for (int page = 0; page < 40; ++page)
        pages += "ぺーじ<pause>";
    game.Play(pages + "おわり</ml_event><fileread end>");
    TDorazuMain *main = game.Main;
    ASSERT_TRUE(Until([&] { return MessageWaits(*main, TPageWait::Click); }));
    Ctrl(main, true);
    ASSERT_TRUE(Until([&] { return main->Skipper->Turned >= 3; }));
    Ctrl(main, false);
    EXPECT_FALSE(main->Skipper->Skipping());
    const int turned = main->Skipper->Turned;
    // The page it stopped on waits for the player.
    ASSERT_TRUE(Until([&] { return MessageWaits(*main, TPageWait::Click); }));
    EXPECT_EQ(main->Skipper->Turned, turned);
    EXPECT_FALSE(main->Story->isFinished());
}

} // namespace
