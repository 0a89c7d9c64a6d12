// What the player meets on the mail pages while the story writes letters: where a letter opens
// and follows, the lists that can't redraw a pad the story is writing on, the cue on the tab of a
// page where a button waits, drops anywhere in the writing desk's letter area, and every way of
// answering the send confirmation that means rewrite.

#include "letters_fixture.h"

#include "euc.h"
#include "qmb_select.h"
#include "sndaccept.h"
#include "tabcue.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// True when the pad's last row of pixels is in view in its scroll box.
bool BottomInView(const QWidget *pad) {
    const QRect seen = pad->visibleRegion().boundingRect();
    return !seen.isEmpty() && seen.bottom() == pad->height() - 1;
}

// A drag and drop at a point of the window, delivered where the window system would: to the
// widget under the point, or the nearest one above it that takes drops.
bool DropAt(QWidget *window, QPoint global, const QMimeData &data) {
    QWidget *target = window->childAt(window->mapFromGlobal(global));
    while (target && !target->acceptDrops())
        target = target->parentWidget();
    if (!target) return false;
    const QPoint at = target->mapFromGlobal(global);
    QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    drop.setAccepted(false);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// The player presses the button from the page it stands on.
void PressOnPage(TDorazuMain *main, QWidget *page, QPushButton *button) {
    main->MailManeger->setCurrentWidget(page);
    QTest::mouseClick(button, Qt::LeftButton);
}

// The writing desk keeps the newest line in view after each flush, as phrases are chosen, and
// after the footer; a long letter would otherwise leave them below the box.
TEST(LetterPages, TheWritingDeskFollowsItsNewestLine) {
    TLetterGame game;
    game.Answers.Expect("SendDialog", [](QWidget *dialog) { ClickButton(dialog, "つづく"); });
    game.Answers.Expect("SendAccept", [](QWidget *dialog) { ClickButton(dialog, "手紙を送る"); });
    std::string lines;
    for (int line = 0; line < 30; ++line)
        lines += "書き出しの一行です。<br>";
    std::string choices;
    for (int choice = 0; choice < 3; ++choice)
        choices += "<select c><item 1>はい</item></select>選んだ言葉です。<br>";
    game.Play("<ml_send><title>長い返事</title>" + lines + choices + "</ml_send><fileread end>");
    TDorazuMain *main = game.Main;
    ASSERT_TRUE(Until([&] { return !main->StartWrite->isHidden(); }));
    PressOnPage(main, main->TabWrite, main->StartWrite);

    QScrollBar *bar = main->WriteScroll->verticalScrollBar();
    int before = 0;
    for (int choice = 0; choice < 3; ++choice) {
        SCOPED_TRACE(choice);
        ASSERT_TRUE(Until([&] { return game.Selecter->isVisible(); }));
        EXPECT_GT(main->Writeing->height(), before);
        before = main->Writeing->height();
        EXPECT_GT(bar->maximum(), 0);
        EXPECT_EQ(bar->value(), bar->maximum());
        EXPECT_TRUE(BottomInView(main->Writeing));
        bar->setValue(0); // the player reads back; the next phrase brings the end into view again
        std::unique_ptr<QMimeData> tile(TSelecter::DragData(game.Selecter->Label1));
        ASSERT_TRUE(DropOn(main->Writeing, *tile));
    }
    ASSERT_TRUE(Until([&] { return !main->SendWrite->isHidden(); }));
    EXPECT_EQ(ShownAt(main->Writeing, 4, main->Writeing->height() - 2), TLetterGame::FooterColour);
    EXPECT_TRUE(BottomInView(main->Writeing)) << "the footer is in view";
    PressOnPage(main, main->TabWrite, main->SendWrite);
    ASSERT_TRUE(Until([&] { return main->SendSelect->count() == 1; }));
    EXPECT_TRUE(game.Answers.Unexpected.isEmpty());
}

// Written on while another page is in front, the writing desk shows the newest line once the
// player opens it.
TEST(LetterPages, TheWritingDeskOpenedAfterAFlushShowsItsNewestLine) {
    TLetterGame game;
    game.MakeForms();
    TDorazuMain *main = game.Main;
    main->SetMailVisible(true);
    main->show();
    std::string lines;
    for (int line = 0; line < 40; ++line)
        lines += Euc("一行") + "\xFF\xF0";
    main->SetPaper(TLetterPad::Writeing, "header.bmp");
    main->WriteLetter(TLetterPad::Writeing, lines);
    ASSERT_EQ(main->MailManeger->currentWidget(), main->TabReceive);
    main->MailManeger->setCurrentWidget(main->TabWrite);
    QScrollBar *bar = main->WriteScroll->verticalScrollBar();
    ASSERT_TRUE(Until([&] { return bar->maximum() > 0; }));
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(BottomInView(main->Writeing));
}

// While a letter arrives and the story waits for "読み終えたら押してください", the mailbox list is
// greyed: neither the mouse nor the keyboard can pick a letter from it. A pick made before the
// letter comes and one made after it is filed each draw one letter whole.
TEST(LetterPages, TheMailboxListIsGreyedWhileALetterIsWrittenAndWaitedFor) {
    TLetterGame game;
    QImage firstPicked;
    bool popupOpened = false;
    game.Answers.Expect("ReceiveDialog", [](QWidget *dialog) { ClickButton(dialog, "開封する"); });
    game.Answers.Expect("ReceiveDialog", [&](QWidget *dialog) {
        // The player picked the first letter just before this one came.
        TDorazuMain *main = game.Main;
        EXPECT_TRUE(main->ReceiveSelect->isEnabled());
        main->ReceiveSelect->setCurrentIndex(0);
        emit main->ReceiveSelect->activated(0);
        firstPicked = main->PostLetter->Shown();
        ClickButton(dialog, "開封する");
        // And opened the list again, to pick once more while the new letter is written.
        main->ReceiveSelect->showPopup();
        popupOpened = main->ReceiveSelect->view()->isVisible();
    });
    game.Play("<ml_receive><title>一通目</title>一通目です。<footer footer.bmp></ml_receive>"
              "<ml_receive><title>二通目</title>二通目の手紙です。<br>長めに書きます。"
              "<footer footer.bmp><readdone></ml_receive><fileread end>");
    TDorazuMain *main = game.Main;
    ASSERT_TRUE(Until([&] { return !main->ReceiveDone->isHidden(); }));
    ASSERT_EQ(main->ReceiveSelect->count(), 1);
    ASSERT_FALSE(firstPicked.isNull());
    EXPECT_FALSE(main->ReceiveSelect->isEnabled());
    EXPECT_TRUE(popupOpened);
    EXPECT_FALSE(main->ReceiveSelect->view()->isVisible()) << "the open list was closed";
    const QImage arrived = main->PostLetter->Shown();
    EXPECT_NE(arrived, firstPicked);

    // The player tries to pick the first letter again while the story waits.
    QTest::mouseClick(main->ReceiveSelect, Qt::LeftButton);
    QTest::keyClick(main->ReceiveSelect, Qt::Key_Up);
    QTest::keyClick(main->ReceiveSelect, Qt::Key_Home);
    QTest::qWait(0);
    EXPECT_EQ(main->PostLetter->Shown(), arrived);

    QTest::mouseClick(main->ReceiveDone, Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return main->ReceiveSelect->count() == 2; }));
    EXPECT_TRUE(main->ReceiveSelect->isEnabled());
    EXPECT_EQ(main->PostLetter->Shown(), arrived);
    for (int pick : {0, 1}) {
        main->ReceiveSelect->setCurrentIndex(pick);
        emit main->ReceiveSelect->activated(pick);
        EXPECT_EQ(main->PostLetter->Shown(), pick == 0 ? firstPicked : arrived) << pick;
    }
    EXPECT_TRUE(main->SendSelect->isEnabled());
    EXPECT_TRUE(game.Answers.Unexpected.isEmpty());
}

// A letter that ends the story on an error is never filed; the list comes back all the same.
TEST(LetterPages, TheMailboxListComesBackWhenTheLetterEndsTheStoryOnAnError) {
    TLetterGame game;
    game.Answers.LeaveOthers = true;
    game.Answers.Expect("ReceiveDialog", [](QWidget *dialog) { ClickButton(dialog, "開封する"); });
    game.Play("<ml_receive>書きかけ<footer footer.bmp><header nothere.bmp>続き</ml_receive>"
              "<fileread end>");
    TDorazuMain *main = game.Main;
    QMessageBox *box = nullptr;
    ASSERT_TRUE(Until([&] {
        box = main->findChild<QMessageBox *>("StoryError");
        return box && box->isVisible();
    }));
    EXPECT_TRUE(main->ReceiveSelect->isEnabled());
    box->close();
}

// A button that waits on a page out of view cues that page's tab with a mark and the highlight
// colour; the page in front stays, and opening the cued page takes the cue off.
TEST(LetterPages, ATabCuesThePageWhereAButtonWaitsUntilItIsOpened) {
    TLetterGame game;
    game.MakeForms();
    TDorazuMain *main = game.Main;
    main->SetMailVisible(true);
    main->show();
    QTabWidget *pages = main->MailManeger;
    const QColor highlight = pages->palette().color(QPalette::Highlight);
    auto cued = [&](QWidget *page) {
        const int index = pages->indexOf(page);
        const bool marked = !pages->tabIcon(index).isNull();
        const bool coloured = pages->tabBar()->tabTextColor(index) == highlight;
        EXPECT_EQ(marked, coloured) << "mark and colour go together";
        return marked && coloured;
    };
    struct Case {
        const char *button;
        void (TDorazuMain::*show)();
        QWidget *page;
        QWidget *inFront;
    };
    const Case cases[] = {
        {"手紙を書く", &TDorazuMain::ShowStartWrite, main->TabWrite, main->TabReceive},
        {"手紙を送る", &TDorazuMain::ShowSendWrite, main->TabWrite, main->TabAlbum},
        {"読み終えたら押してください", &TDorazuMain::ShowReadDone, main->TabReceive, main->TabSend},
    };
    for (const Case &wait : cases) {
        SCOPED_TRACE(wait.button);
        pages->setCurrentWidget(wait.inFront);
        (main->*wait.show)();
        EXPECT_EQ(pages->currentWidget(), wait.inFront) << "the page in front stays";
        EXPECT_TRUE(cued(wait.page));
        EXPECT_FALSE(cued(wait.inFront));
        EXPECT_EQ(pages->tabText(pages->indexOf(wait.page)),
                  wait.page == main->TabWrite ? "書斎" : "郵便箱");
        pages->setCurrentWidget(main->TabAlbum == wait.inFront ? main->TabSend : main->TabAlbum);
        EXPECT_TRUE(cued(wait.page)) << "only opening the page takes the cue off";
        pages->setCurrentWidget(wait.page);
        EXPECT_FALSE(cued(wait.page));
        // Shown while its page is in front, a button needs no cue.
        (main->*wait.show)();
        EXPECT_FALSE(cued(wait.page));
        for (QPushButton *button : {main->StartWrite, main->SendWrite, main->ReceiveDone})
            button->hide();
    }
}

// Played through: the mail pages come up on the mailbox and "手紙を書く" waits on the writing desk.
TEST(LetterPages, TheWriteButtonOfASendSectionCuesTheWritingDesk) {
    TLetterGame game;
    game.Answers.Expect("SendDialog", [](QWidget *dialog) { ClickButton(dialog, "つづく"); });
    game.Answers.Expect("SendAccept", [](QWidget *dialog) { ClickButton(dialog, "手紙を送る"); });
    game.Play("<ml_send>返事です。</ml_send><fileread end>");
    TDorazuMain *main = game.Main;
    ASSERT_TRUE(Until([&] { return !main->StartWrite->isHidden(); }));
    EXPECT_EQ(main->MailManeger->currentWidget(), main->TabReceive);
    EXPECT_TRUE(main->TabCue->Cued(main->TabWrite));
    PressOnPage(main, main->TabWrite, main->StartWrite);
    EXPECT_FALSE(main->TabCue->Cued(main->TabWrite));
    ASSERT_TRUE(Until([&] { return !main->SendWrite->isHidden(); }));
    EXPECT_FALSE(main->TabCue->Cued(main->TabWrite)) << "the player is on the page";
    PressOnPage(main, main->TabWrite, main->SendWrite);
    ASSERT_TRUE(Until([&] { return main->SendSelect->count() == 1; }));
}

// A phrase dropped anywhere in the letter area of the writing desk is chosen: on the grey below a
// short letter, on the scroll bar of a long one, on the grey beside the pad.
TEST(LetterPages, APhraseDroppedBesideOrBelowThePadIsChosen) {
    TLetterGame game;
    game.Answers.Expect("SendDialog", [](QWidget *dialog) { ClickButton(dialog, "つづく"); });
    game.Answers.Expect("SendAccept", [](QWidget *dialog) { ClickButton(dialog, "手紙を送る"); });
    std::string lines;
    for (int line = 0; line < 30; ++line)
        lines += "長い返事の一行です。<br>";
    game.Play("<ml_send><select a><item 11>した</item></select>" + lines +
              "<select b><item 22>バー</item></select>"
              "<select c><item 33>よこ</item></select></ml_send><fileread end>");
    TDorazuMain *main = game.Main;
    ASSERT_TRUE(Until([&] { return !main->StartWrite->isHidden(); }));
    PressOnPage(main, main->TabWrite, main->StartWrite);
    QScrollArea *scroll = main->WriteScroll;

    struct Case {
        const char *where;
        std::int32_t value;
        std::function<QPoint()> point; // global
    };
    const Case cases[] = {
        {"below the pad", 11,
         [&] {
             EXPECT_LT(main->Writeing->height(), scroll->viewport()->height());
             return scroll->viewport()->mapToGlobal(QPoint(20, scroll->viewport()->height() - 10));
         }},
        {"on the scroll bar", 22,
         [&] {
             QScrollBar *bar = scroll->verticalScrollBar();
             EXPECT_TRUE(bar->isVisible());
             return bar->mapToGlobal(bar->rect().center());
         }},
        {"beside the pad", 33,
         [&] {
             // The pad made narrower than the box, as a narrow header picture makes it.
             main->Writeing->setFixedWidth(400);
             return scroll->viewport()->mapToGlobal(QPoint(480, 40));
         }},
    };
    for (const Case &drop : cases) {
        SCOPED_TRACE(drop.where);
        ASSERT_TRUE(Until([&] { return game.Selecter->isVisible(); }));
        const QPoint at = drop.point();
        QWidget *under = main->childAt(main->mapFromGlobal(at));
        EXPECT_NE(under, main->Writeing) << "the drop misses the pad";
        std::unique_ptr<QMimeData> tile(TSelecter::DragData(game.Selecter->Label1));
        EXPECT_TRUE(DropAt(main, at, *tile));
        EXPECT_TRUE(main->Record->Story.SelectDone);
        EXPECT_EQ(main->Record->Story.SelectValue, drop.value);
        EXPECT_TRUE(game.Selecter->isHidden());
    }
    ASSERT_TRUE(Until([&] { return !main->SendWrite->isHidden(); }));
    PressOnPage(main, main->TabWrite, main->SendWrite);
    ASSERT_TRUE(Until([&] { return main->SendSelect->count() == 1; }));
}

// "書き直す", Escape and the window manager's close all mean rewrite: the letter is written
// again, and only "手紙を送る" posts it.
TEST(LetterPages, EveryAnswerButSendMeansRewrite) {
    TLetterGame game;
    game.Answers.Expect("SendDialog", [](QWidget *dialog) { ClickButton(dialog, "つづく"); });
    struct Case {
        const char *how;
        std::function<void(QWidget *)> answer;
    };
    const Case cases[] = {
        {"書き直す", [](QWidget *dialog) { ClickButton(dialog, "書き直す"); }},
        {"Escape", [](QWidget *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }},
        {"the window manager's close",
         [](QWidget *dialog) {
             // The window system's close request, as the window manager's button sends it.
             dialog->windowHandle()->close();
         }},
    };
    std::vector<int> results;
    for (const Case &answer : cases)
        game.Answers.Expect("SendAccept", [&](QWidget *dialog) {
            QObject::connect(static_cast<QDialog *>(dialog), &QDialog::finished,
                             [&](int result) { results.push_back(result); });
            answer.answer(dialog);
        });
    game.Answers.Expect("SendAccept", [](QWidget *dialog) { ClickButton(dialog, "手紙を送る"); });
    game.Play("<ml_send><title>返事</title>何度目か</ml_send><fileread end>");
    TDorazuMain *main = game.Main;
    ASSERT_TRUE(Until([&] { return !main->StartWrite->isHidden(); }));
    PressOnPage(main, main->TabWrite, main->StartWrite);

    int attempts = 0;
    QTimer player;
    QObject::connect(&player, &QTimer::timeout, [&] {
        if (main->SendWrite->isHidden()) return;
        ++attempts;
        main->SendWrite->click();
    });
    player.start(5);
    ASSERT_TRUE(Until([&] { return main->SendSelect->count() == 1; }));
    player.stop();
    EXPECT_EQ(attempts, 4);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0], TDoSendAccept::Rewrite);
    for (int result : results)
        EXPECT_NE(result, TDoSendAccept::Send);
    EXPECT_EQ(Text(main->Record->Sent[0].Body), "何度目か");
    EXPECT_TRUE(game.Answers.Done());
    EXPECT_TRUE(game.Answers.Unexpected.isEmpty());
}

} // namespace
