// The keyboard and the wheel: each key and the wheel turn one page or end one wait, on the main
// window and on the message window; a key before a message and a held key's repeats don't count;
// Escape does nothing; the buttons of the mail pages and the dialogs work from the keyboard.

#include "comforts.h"
#include "game.h"
#include "letters_fixture.h"

#include "meswin.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

struct TInput {
    const char *name;
    std::function<void(TGame &)> give;
};

const TInput Inputs[] = {
    {"Space on the main window", [](TGame &game) { Press(&game.Main(), Qt::Key_Space); }},
    {"Return on the main window", [](TGame &game) { Press(&game.Main(), Qt::Key_Return); }},
    {"Enter on the main window", [](TGame &game) { Press(&game.Main(), Qt::Key_Enter); }},
    {"Page Down on the main window", [](TGame &game) { Press(&game.Main(), Qt::Key_PageDown); }},
    {"Space on the message window",
     [](TGame &game) { Press(&game.MessageWindow(), Qt::Key_Space); }},
    {"Return on the message window",
     [](TGame &game) { Press(&game.MessageWindow(), Qt::Key_Return); }},
    {"the wheel down over the picture screen",
     [](TGame &game) { Turn(game.Main().MainScreen, -120); }},
    {"the wheel down over the message view",
     [](TGame &game) { Turn(game.Main().MainMessage, -120); }},
    {"the wheel down over the message window",
     [](TGame &game) { Turn(game.MessageWindow().WinMessage, -120); }},
};

// A page, a pause in a page, the last page, a click wait: each input ends each wait, and one
// input ends one wait only.
TEST(PlayerKeys, EachKeyAndTheWheelEndOneWaitOfEachKind) {
    for (const TInput &input : Inputs) {
        SCOPED_TRACE(input.name);
        TGame game;
        game.Write("title.mle", "<ml_event><meswinon>いち<pause>に<w>さん</ml_event>"
                                "<ml_event><clickwait><meswinon>よん</ml_event><fileread end>");
        game.Start();
        TDorazuMain &main = game.Main();
        ASSERT_TRUE(TGame::WaitFor([&] { return MessageWaits(main, TPageWait::Click); }));
        EXPECT_EQ(game.MainText, "いち");

        input.give(game); // the page
        ASSERT_TRUE(TGame::WaitFor([&] { return MessageWaits(main, TPageWait::Pause); }));
        EXPECT_FALSE(game.MainText.contains("さん")) << "one input ended two waits";

        input.give(game); // the pause
        ASSERT_TRUE(TGame::WaitFor([&] {
            return MessageWaits(main, TPageWait::Click) && game.MainText.contains("さん");
        }));

        input.give(game); // the last page
        ASSERT_TRUE(TGame::WaitFor([&] { return ClickWaits(main); }));
        EXPECT_FALSE(game.MainText.contains("よん"));

        input.give(game); // the click wait
        ASSERT_TRUE(TGame::WaitFor([&] { return game.MainText.contains("よん"); }));
    }
}

// A key pressed while the story was elsewhere (here, at a choice) does not turn the next message's
// first page; the repeats of a held key turn nothing; Escape does nothing anywhere.
TEST(PlayerKeys, AKeyBeforeAMessageARepeatAndEscapeTurnNothing) {
    TGame game;
    game.Write("title.mle", "<ml_event><select a><item 1>えらぶ</item></select>"
                            "<meswinon>よむ</ml_event><ml_event><meswinon>つぎ</ml_event>"
                            "<fileread end>");
    game.Start();
    TDorazuMain &main = game.Main();
    ASSERT_TRUE(TGame::WaitFor([&] { return main.Selecter->isVisible(); }));
    Press(&main, Qt::Key_Space);
    EXPECT_TRUE(main.Record->Story.ClickFlag) << "a key sets the flag as a click does";
    main.Choose(1);
    ASSERT_TRUE(TGame::WaitFor([&] { return MessageWaits(main, TPageWait::Click); }));
    EXPECT_EQ(game.MainText, "よむ") << "the key before the message counted";

    for (QWidget *window :
         {static_cast<QWidget *>(&main), static_cast<QWidget *>(&game.MessageWindow())}) {
        Press(window, Qt::Key_Space, true);
        Press(window, Qt::Key_Return, true);
        Press(window, Qt::Key_Escape);
        Press(window, Qt::Key_Space, false, Qt::AltModifier);
    }
    EXPECT_FALSE(main.Record->Story.ClickFlag);
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(game.MessageWindow().isVisible());
    EXPECT_TRUE(MessageWaits(main, TPageWait::Click));

    Press(&main, Qt::Key_Space);
    ASSERT_TRUE(TGame::WaitFor([&] { return game.MainText.contains("つぎ"); }));
}

// The notices, the confirmation and the buttons of the mail pages answer Return and Space where
// they have the focus; the key that presses a button of the pages turns no page.
TEST(PlayerKeys, ButtonsAndDialogsAnswerTheKeyboard) {
    TLetterGame game;
    const auto key = [](int code) {
        return [code](QWidget *dialog) {
            ASSERT_NE(dialog->focusWidget(), nullptr);
            Press(dialog->focusWidget(), code);
        };
    };
    game.Answers.Expect("ReceiveDialog", key(Qt::Key_Return));
    game.Answers.Expect("SendDialog", key(Qt::Key_Space));
    game.Answers.Expect("SendAccept", key(Qt::Key_Return));
    game.Play("<ml_receive><title>ふみ</title>本文<readdone></ml_receive>"
              "<ml_send><title>返事</title>はい</ml_send><fileread end>");
    TDorazuMain *main = game.Main;

    struct Case {
        QPushButton *button;
        int key;
    };
    for (const Case &press :
         {Case{main->ReceiveDone, Qt::Key_Return}, Case{main->StartWrite, Qt::Key_Space},
          Case{main->SendWrite, Qt::Key_Enter}}) {
        SCOPED_TRACE(press.button->objectName().toStdString());
        ASSERT_TRUE(Until([&] { return !press.button->isHidden(); }));
        main->MailManeger->setCurrentWidget(press.button->parentWidget());
        press.button->setFocus();
        ASSERT_TRUE(Until([&] { return main->focusWidget() == press.button; }));
        Press(press.button, press.key);
        EXPECT_TRUE(press.button->isHidden());
        EXPECT_FALSE(main->Record->Story.ClickFlag);
    }
    ASSERT_TRUE(Until([&] { return main->SendSelect->count() == 1; }));
    EXPECT_TRUE(game.Answers.Done());
    EXPECT_TRUE(game.Answers.Unexpected.isEmpty());
}

} // namespace
