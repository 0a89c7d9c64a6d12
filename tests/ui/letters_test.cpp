// Letter exchanges played through the real main window: notices, the mail pages, the buttons the
// story waits for, choices dropped from the palette, rewriting, filing and reading letters again.

#include "letters_fixture.h"

#include "euc.h"
#include "qmb_select.h"
#include "resdialog.h"
#include "sndaccept.h"
#include "snddialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::literals;

// Searches the parallel ParamNames and ParamValues for the first match. An unlisted name gives 0,
// the same as a parameter set to 0; Listed tells the two apart.
std::int32_t Parameter(TDorazuMain *main, const std::string &name) {
    const auto &names = main->Record->Story.ParamNames;
    for (std::size_t at = 0; at < names.size(); ++at)
        if (names[at] == name) return main->Record->Story.ParamValues[at];
    return 0;
}

// Quitting leaves the application's quit request standing, which would end every later modal
// loop at once; an application loop run to its end clears it.
void ResetQuit() {
    // The queued quit runs as soon as exec starts its loop, so exec returns after one pass and
    // leaves no request behind.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

bool Listed(TDorazuMain *main, const std::string &name) {
    const auto &names = main->Record->Story.ParamNames;
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The height of one ruled strip of the pad: the height of its font and the gap.
int LetterStrip(const TLetterpad *pad) {
    // Ascent plus descent rather than the metrics' height. For example, ascent 14 and descent 4
    // give a strip of 18 plus StripGap.
    const QFontMetrics metrics(pad->TextFont.Font);
    return metrics.ascent() + metrics.descent() + TLetterpad::StripGap;
}

// The player goes to the writing desk and presses the button there.
void PressOnDesk(TDorazuMain *main, QPushButton *button) {
    main->MailManeger->setCurrentWidget(main->TabWrite);
    QTest::mouseClick(button, Qt::LeftButton);
}

TEST(Letters, ReceivedLetterComesAfterTheNoticeAndIsFiledAfterReadDone) {
    TLetterGame game;
    bool drawnBeforeNotice = true, pagesBeforeNotice = true;
    // The notice is checked while it is open: its size, the missing close button and the focus on
    // "開封する".
    game.Answers.Expect("ReceiveDialog", [&](QWidget *dialog) {
        auto *notice = static_cast<TReceiveDialog *>(dialog);
        EXPECT_EQ(notice, game.Main->LastReceiveDialog);
        EXPECT_EQ(notice->windowTitle(), "Lunaletta");
        EXPECT_EQ(notice->Message->text(), "郵便が届きました");
        EXPECT_EQ(notice->size(), QSize(189, 101));
        EXPECT_FALSE(notice->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_EQ(notice->focusWidget(), notice->Accept);
        // This stays false only while the pad is still the closed 129-high shutter, which means
        // nothing of the letter was drawn before the notice was answered.
        drawnBeforeNotice = game.Main->PostLetter->height() != 129 ||
                            ShownAt(game.Main->PostLetter, 4, 4) != TLetterGame::ShutterColour;
        pagesBeforeNotice = game.Main->MailManeger->isVisible();
        ClickButton(dialog, "開封する");
    });
    game.Play("<ml_receive><title>春の便り</title>はじめまして。<br>元気ですか。"
              "<footer footer.bmp><readdone>またね。</ml_receive><fileread end>");

    TDorazuMain *main = game.Main;
    // ReceiveDone appears once the text up to <readdone> has been drawn.
    ASSERT_TRUE(Until([&] { return !main->ReceiveDone->isHidden(); }));
    EXPECT_FALSE(drawnBeforeNotice);
    EXPECT_FALSE(pagesBeforeNotice);
    EXPECT_TRUE(main->MailManeger->isVisible());
    EXPECT_EQ(main->MailManeger->currentWidget(), main->TabReceive);
    EXPECT_EQ(main->MailManeger->tabText(main->MailManeger->currentIndex()), "郵便箱");
    EXPECT_EQ(ShownAt(main->PostLetter, 4, 4), TLetterGame::HeaderColour);
    const int beforeReadDone = main->PostLetter->height();
    // Taller than header and footer together, so at least one strip of text lies between them.
    EXPECT_GT(beforeReadDone, TLetterGame::HeaderHeight + TLetterGame::FooterHeight);

    // The story waits for the button: nothing is filed and the rest is not written.
    QTest::qWait(0);
    EXPECT_TRUE(main->Record->Story.WaitFlag);
    EXPECT_EQ(main->ReceiveSelect->count(), 0);
    EXPECT_EQ(main->PostLetter->height(), beforeReadDone);

    // The click ends the wait: the rest of the letter is drawn and the letter is filed.
    QTest::mouseClick(main->ReceiveDone, Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return main->ReceiveSelect->count() == 1; }));
    EXPECT_TRUE(main->ReceiveDone->isHidden());
    EXPECT_EQ(main->ReceiveSelect->itemText(0), "春の便り");
    // Filing adds the title without selecting it.
    EXPECT_EQ(main->ReceiveSelect->currentIndex(), -1);
    EXPECT_GT(main->PostLetter->height(), beforeReadDone);
    // The stored body keeps the <br> as {br}, and the text after the read-done wait follows a
    // {line}.
    EXPECT_EQ(Text(main->Record->Received[0].Body), "はじめまして。{br}元気ですか。{line}またね。");
    EXPECT_TRUE(game.Answers.Done());
    EXPECT_TRUE(game.Answers.Unexpected.isEmpty());
}

// A send section with three choices, each dropped on another target; before the first, a drop
// elsewhere and a drop from a tile's rim choose nothing.
// Picked from its list, a letter looks as its pad did when its section ended: every text that
// reached the pad began a line of its own there, and a "p" after a choice is one paragraph in both.
TEST(Letters, AFiledLetterLooksAsItsPadDidWhenItsSectionEnded) {
    TLetterGame game;
    QImage received, sent;
    game.Answers.Expect("ReceiveDialog", [](QWidget *dialog) { ClickButton(dialog, "開封する"); });
    game.Answers.Expect("SendDialog", [](QWidget *dialog) { ClickButton(dialog, "つづく"); });
    // Captured while the confirmation is open, which is the pad as it stood when the section
    // ended.
    game.Answers.Expect("SendAccept", [&](QWidget *dialog) {
        sent = game.Main->Writeing->Shown();
        ClickButton(dialog, "手紙を送る");
    });
    game.Play("<ml_receive><title>便り</title>はじめまして。<footer footer.bmp>"
              "<readdone></ml_receive>"
              "<ml_send><title>返事</title>お手紙ありがとう。"
              "<select a><item 1>はい</item></select><p>元気です。"
              "<select b><item 2>いいえ</item></select>またね。</ml_send><fileread end>");
    TDorazuMain *main = game.Main;
    ASSERT_TRUE(Until([&] { return !main->ReceiveDone->isHidden(); }));
    received = main->PostLetter->Shown();
    QTest::mouseClick(main->ReceiveDone, Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return !main->StartWrite->isHidden(); }));
    PressOnDesk(main, main->StartWrite);
    for (int choice = 0; choice < 2; ++choice) {
        ASSERT_TRUE(Until([&] { return game.Selecter->isVisible(); }));
        std::unique_ptr<QMimeData> tile(TSelecter::DragData(game.Selecter->Label1));
        EXPECT_TRUE(DropOn(main->Writeing, *tile));
    }
    ASSERT_TRUE(Until([&] { return !main->SendWrite->isHidden(); }));
    PressOnDesk(main, main->SendWrite);
    ASSERT_TRUE(Until([&] { return main->SendSelect->count() == 1; }));

    // Emitting activated directly picks the filed letter, as a choice from the list would.
    emit main->ReceiveSelect->activated(0);
    EXPECT_EQ(main->PostLetter->Shown(), received);
    emit main->SendSelect->activated(0);
    EXPECT_EQ(main->CarbonCopy->Shown(), sent);
    // Three texts reached the pad, the second one beginning with its paragraph: three lines.
    EXPECT_EQ(sent.height(), TLetterGame::HeaderHeight + 3 * LetterStrip(main->Writeing) +
                                 TLetterGame::FooterHeight);
    EXPECT_TRUE(game.Answers.Done());
    EXPECT_TRUE(game.Answers.Unexpected.isEmpty());
}

TEST(Letters, ChoicesDroppedOnEachTargetSteerTheReply) {
    TLetterGame game;
    game.Answers.Expect("SendDialog", [](QWidget *dialog) {
        auto *notice = static_cast<TSendDialog *>(dialog);
        EXPECT_EQ(notice->Label1->text(), "読んだら返事を書いてあげましょう");
        EXPECT_EQ(notice->size(), QSize(333, 96));
        EXPECT_EQ(notice->focusWidget(), notice->Accept);
        ClickButton(dialog, "つづく");
    });
    game.Answers.Expect("SendAccept", [](QWidget *dialog) { ClickButton(dialog, "手紙を送る"); });
    // Each <parmeq> writes its text only when the parameter equals the value, so the body shows
    // which choices were made.
    game.Play("<ml_send><title>返事</title>"
              "<select a><item 7>なな</item><item 8>はち</item></select>"
              "<select b><item -3>マイナス</item><item 4>よん</item></select>"
              "<select c><item 42>よんじゅうに</item></select>"
              "<parmeq a 7>Ａ七</parmeq><parmeq b -3>Ｂ負</parmeq><parmeq c 42>Ｃ四二</parmeq>"
              "</ml_send><fileread end>");
    TDorazuMain *main = game.Main;
    TSelecter *palette = game.Selecter;

    ASSERT_TRUE(Until([&] { return !main->StartWrite->isHidden(); }));
    // The palette stays hidden until the player presses the write button.
    EXPECT_TRUE(palette->isHidden());
    PressOnDesk(main, main->StartWrite);

    struct Case {
        const char *firstPhrase;
        std::int32_t value;
        QWidget *target;
    };
    // Each choice is dropped on a different widget; the main screen, the main message and the pad
    // all have to take it.
    const Case cases[] = {{"なな", 7, main->MainScreen},
                          {"マイナス", -3, main->MainMessage},
                          {"よんじゅうに", 42, main->Writeing}};
    bool first = true;
    for (const Case &choice : cases) {
        SCOPED_TRACE(choice.target->objectName().toStdString());
        ASSERT_TRUE(Until(
            [&] { return palette->isVisible() && palette->Label1->text() == choice.firstPhrase; }));
        // As high as ever, beside 手紙を書く rather than over it.
        EXPECT_EQ(palette->y(), main->y() + 64);
        // Compared in global coordinates: the palette's frame must not cover StartWrite.
        EXPECT_FALSE(palette->frameGeometry().intersects(
            QRect(main->StartWrite->mapToGlobal(QPoint(0, 0)), main->StartWrite->size())));
        // Before the first real choice, two drops must be refused: a proper tile on the mail
        // pages, and a drag from the tile's rim Panel1 on the pad.
        if (first) {
            first = false;
            std::unique_ptr<QMimeData> tile(TSelecter::DragData(palette->Label1));
            std::unique_ptr<QMimeData> rim(TSelecter::DragData(palette->Panel1));
            EXPECT_FALSE(DropOn(main->MailManeger, *tile));
            EXPECT_FALSE(DropOn(main->Writeing, *rim));
            // Any queued reaction to the refused drops runs before SelectDone is checked.
            QTest::qWait(0);
            EXPECT_FALSE(main->Record->Story.SelectDone);
            EXPECT_TRUE(palette->isVisible());
        }
        // The tile's value must be the one the script gave its first item, negative ones included.
        EXPECT_EQ(TSelecter::Value(palette->Label1), choice.value);
        std::unique_ptr<QMimeData> tile(TSelecter::DragData(palette->Label1));
        EXPECT_TRUE(DropOn(choice.target, *tile));
        EXPECT_TRUE(main->Record->Story.SelectDone);
        EXPECT_EQ(main->Record->Story.SelectValue, choice.value);
        EXPECT_TRUE(palette->isHidden());
    }

    ASSERT_TRUE(Until([&] { return !main->SendWrite->isHidden(); }));
    EXPECT_EQ(Parameter(main, "a"), 7);
    EXPECT_EQ(Parameter(main, "b"), -3);
    EXPECT_EQ(Parameter(main, "c"), 42);
    PressOnDesk(main, main->SendWrite);
    ASSERT_TRUE(Until([&] { return main->SendSelect->count() == 1; }));
    EXPECT_EQ(main->SendSelect->itemText(0), "返事");
    // All three <parmeq> matched the chosen values, so the body holds all three texts and nothing
    // else.
    EXPECT_EQ(Text(main->Record->Sent[0].Body), "Ａ七Ｂ負Ｃ四二");
    // The pad is closed again once the letter is posted.
    ASSERT_TRUE(Until([&] { return main->Writeing->height() == 129; }));
    // The closed pad shows the shutter picture again.
    EXPECT_EQ(ShownAt(main->Writeing, 4, 4), TLetterGame::ShutterColour);
    EXPECT_TRUE(game.Answers.Done());
    EXPECT_TRUE(game.Answers.Unexpected.isEmpty());
}

// "書き直す" puts back every parameter and flag the attempt changed, keeps the names, empties the
// pad and writes the letter again; the letter filed is the one accepted.
TEST(Letters, RewriteRestoresTheStoryAndFilesTheAcceptedAttempt) {
    TLetterGame game;
    game.Answers.Expect("SendDialog", [](QWidget *dialog) { ClickButton(dialog, "つづく"); });
    // The first confirmation is inspected and answered with rewrite.
    game.Answers.Expect("SendAccept", [&](QWidget *dialog) {
        auto *confirm = static_cast<TDoSendAccept *>(dialog);
        EXPECT_EQ(confirm, game.Main->LastSendAccept);
        EXPECT_EQ(confirm->windowTitle(), "Send Accept");
        EXPECT_EQ(confirm->Label1->text(), "手紙の内容はこれでよろしいですか");
        EXPECT_EQ(confirm->focusWidget(), confirm->Accept);
        ClickButton(dialog, "書き直す");
    });
    int secondResult = 0;
    // The second attempt records the dialog's result to prove that "手紙を送る" reports Send.
    game.Answers.Expect("SendAccept", [&](QWidget *dialog) {
        QObject::connect(static_cast<QDialog *>(dialog), &QDialog::finished,
                         [&](int result) { secondResult = result; });
        ClickButton(dialog, "手紙を送る");
    });
    // The event section sets count to 5. The send section adds 1 and sets flag wrote, and pick 1
    // also sets a name and flag one.
    game.Play("<ml_event><parmset count 5 0></ml_event>"
              "<ml_send><title>やりなおし</title>はじめに。"
              "<parmadd count 1 0><flagset wrote>"
              "<select pick><item 1>いち</item><item 2>に</item></select>"
              "<parmeq pick 1>一<setme>みどり</setme><flagset one></parmeq>"
              "<parmeq pick 2>二</parmeq></ml_send><fileread end>");
    TDorazuMain *main = game.Main;
    TSelecter *palette = game.Selecter;

    ASSERT_TRUE(Until([&] { return !main->StartWrite->isHidden(); }));
    PressOnDesk(main, main->StartWrite);

    int padAtChoice = 0;
    // The first attempt picks 1 and is rewritten; the second picks 2 and is sent.
    for (std::int32_t pick : {1, 2}) {
        SCOPED_TRACE(pick);
        ASSERT_TRUE(Until([&] { return palette->isVisible(); }));
        // Each attempt starts from the story as the section found it.
        EXPECT_EQ(Parameter(main, "count"), 6);
        EXPECT_EQ(Parameter(main, "one"), 0);
        // Flag one, set by the first attempt's pick, has gone altogether, not just become 0.
        EXPECT_FALSE(Listed(main, "one"));
        EXPECT_FALSE(Listed(main, "pick"));
        // The first attempt records the pad height at the choice. The second must match it, which
        // shows the pad was emptied and written again to the same point.
        if (pick == 1) padAtChoice = main->Writeing->height();
        EXPECT_EQ(main->Writeing->height(), padAtChoice);
        EXPECT_EQ(ShownAt(main->Writeing, 4, 4), TLetterGame::HeaderColour);
        // Label2 carries the second item, value 2.
        QLabel *label = pick == 1 ? palette->Label1 : palette->Label2;
        std::unique_ptr<QMimeData> tile(TSelecter::DragData(label));
        EXPECT_TRUE(DropOn(main->Writeing, *tile));
        ASSERT_TRUE(Until([&] { return !main->SendWrite->isHidden(); }));
        EXPECT_GT(main->Writeing->height(), padAtChoice);
        PressOnDesk(main, main->SendWrite);
    }

    ASSERT_TRUE(Until([&] { return main->SendSelect->count() == 1; }));
    EXPECT_EQ(secondResult, TDoSendAccept::Send);
    // Only the accepted attempt's text is filed, so there is no "一".
    EXPECT_EQ(Text(main->Record->Sent[0].Body), "はじめに。{line}二");
    EXPECT_EQ(Parameter(main, "pick"), 2);
    EXPECT_EQ(Parameter(main, "count"), 6);
    EXPECT_EQ(Parameter(main, "one"), 0);
    EXPECT_EQ(Text(main->Record->Story.MeName), "みどり"); // names are not put back
    EXPECT_TRUE(game.Answers.Done());
    EXPECT_TRUE(game.Answers.Unexpected.isEmpty());
}

// Answers the message boxes that a handler opens, counting them.
struct TBoxCounter {
    // Queues `expected` steps named "ShowMessage" at construction and holds nothing itself. The
    // count is checked through Answers.Done, and a box beyond it shows up in Unexpected.
    explicit TBoxCounter(TModalAnswers &answers, int expected, QStringList *texts = nullptr) {
        for (int box = 0; box < expected; ++box)
            answers.Expect("ShowMessage", [texts](QWidget *dialog) {
                // Reads the text from the label that QMessageBox names qt_msgbox_label.
                if (texts) *texts << dialog->findChild<QLabel *>("qt_msgbox_label")->text();
                static_cast<QDialog *>(dialog)->accept();
            });
    }
};

TEST(Letters, FilingDropsATitleListedInAnyCaseAndPickingRedrawsTheLetter) {
    TLetterGame game;
    game.MakeForms();
    TDorazuMain *main = game.Main;
    // Three titles differ only in case, so only the first is filed. The second never shows a box
    // for its missing pictures, which the empty Unexpected list confirms at the end.
    main->AddReceivedLetter(Euc("最初の手紙"), "Letter", "header.bmp", "footer.bmp");
    main->AddReceivedLetter(Euc("二通目"), "LETTER", "nothing.bmp", "nothing.bmp");
    main->AddReceivedLetter(Euc("三通目"), "letter", "header.bmp", "footer.bmp");
    main->AddReceivedLetter(Euc("別の手紙") + "\xFF\xF0" + Euc("続き"), Euc("別の題"), "header.bmp",
                            "footer.bmp");
    main->AddSentLetter(Euc("送った"), "sendmail", "header.bmp", "footer.bmp");
    main->AddSentLetter(Euc("また送った"), "SendMail", "header.bmp", "footer.bmp");

    // Two entries remain: "Letter" and "別の題".
    ASSERT_EQ(main->ReceiveSelect->count(), 2);
    EXPECT_EQ(main->ReceiveSelect->itemText(0), "Letter");
    EXPECT_EQ(main->ReceiveSelect->itemText(1), "別の題");
    ASSERT_EQ(main->Record->Received.size(), 2u);
    EXPECT_EQ(main->Record->Received[0].Header, "header.bmp");
    // Index 1 is "別の題", which was filed with header.bmp.
    EXPECT_EQ(main->Record->Received[1].Header, "header.bmp");
    EXPECT_EQ(Text(main->Record->Received[0].Body), "最初の手紙");
    EXPECT_EQ(main->SendSelect->count(), 1);
    EXPECT_EQ(main->Record->Sent.size(), 1u);

    // Picking draws the letter from the start, the same each time.
    for (int pick = 0; pick < 2; ++pick) {
        // Picking twice must draw the same letter, header on top and footer at the bottom.
        emit main->ReceiveSelect->activated(0);
        EXPECT_EQ(ShownAt(main->PostLetter, 4, 4), TLetterGame::HeaderColour);
        EXPECT_EQ(ShownAt(main->PostLetter, 4, main->PostLetter->height() - 2),
                  TLetterGame::FooterColour);
    }
    // Letter 0 has a single strip; this height is the reference for one line.
    const int oneLine = main->PostLetter->height();
    emit main->ReceiveSelect->activated(1); // a line break makes a second strip
    EXPECT_GT(main->PostLetter->height(), oneLine);
    emit main->SendSelect->activated(0);
    // A one-line sent letter drawn on the same papers is as high as the one-line received letter.
    EXPECT_EQ(main->CarbonCopy->height(), oneLine);
    EXPECT_TRUE(game.Answers.Unexpected.isEmpty());
}

TEST(Letters, AFiledLetterWhosePicturesAreGoneIsToldOnceAndDrawnWithWhatLoaded) {
    TLetterGame game;
    game.MakeForms();
    TDorazuMain *main = game.Main;
    // Both pictures are missing here; the next letter has its header but lacks its footer.
    main->AddReceivedLetter(Euc("手紙"), "gone", "gone.bmp", "gone.bmp");
    main->AddReceivedLetter(Euc("手紙"), "footless", "header.bmp", "gone.bmp");

    struct Case {
        int item;
        bool header;
    };
    for (const Case &pick : {Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(pick.item);
        QStringList texts;
        // A fresh counter queues one box for each pick. The emit runs the box's modal loop inside
        // it, where the timer answers it, so Done right afterwards proves the box came.
        TBoxCounter boxes(game.Answers, 1, &texts);
        emit main->ReceiveSelect->activated(pick.item);
        EXPECT_TRUE(game.Answers.Done());
        EXPECT_EQ(texts, QStringList{"BMP ファイルがオープンできません"});
        // The width check keeps ShownAt from reading outside an image when nothing was drawn.
        EXPECT_EQ(main->PostLetter->width() > 4 &&
                      ShownAt(main->PostLetter, 4, 4) == TLetterGame::HeaderColour,
                  pick.header);
    }
    EXPECT_TRUE(game.Answers.Unexpected.isEmpty());
}

TEST(Letters, WriteButtonsHideEachOther) {
    TLetterGame game;
    game.MakeForms();
    TDorazuMain *main = game.Main;
    main->SetMailVisible(true);
    main->show();
    for (QPushButton *pressed : {main->StartWrite, main->SendWrite}) {
        SCOPED_TRACE(pressed->text().toStdString());
        // The wait is set by hand, as the story would set it, and both buttons are shown at once.
        main->Record->Story.WaitFlag = true;
        main->ShowStartWrite();
        main->ShowSendWrite();
        // Pressing either button must hide both and clear the wait.
        PressOnDesk(main, pressed);
        EXPECT_FALSE(main->Record->Story.WaitFlag);
        EXPECT_TRUE(main->StartWrite->isHidden());
        EXPECT_TRUE(main->SendWrite->isHidden());
    }
    EXPECT_EQ(main->StartWrite->text(), "手紙を書く");
    EXPECT_EQ(main->SendWrite->text(), "手紙を送る");
}

TEST(Letters, AlbumShowsPicturesAtTheirSizeOrFittedInProportion) {
    TLetterGame game;
    const QColor picture(0xC0, 0x40, 0x20);
    game.WritePicture("moon.bmp", {320, 240}, picture);
    game.WritePicture("tower.bmp", {100, 300}, picture);
    game.MakeForms();
    TDorazuMain *main = game.Main;
    main->SetMailVisible(true);
    main->MailManeger->setCurrentWidget(main->TabAlbum);
    main->show();
    // The second entry has the same title and is not added, even with another file.
    main->AddAlbum("moon.bmp", Euc("夕暮れの窓"));
    main->AddAlbum("other.bmp", Euc("夕暮れの窓"));
    ASSERT_EQ(main->AlbumSelect->count(), 1);
    EXPECT_EQ(main->AlbumSelect->itemText(0), "夕暮れの窓");
    EXPECT_EQ(main->AlbumSelect->currentIndex(), -1);
    ASSERT_EQ(main->Record->Album.size(), 1u);
    EXPECT_EQ(main->Record->Album[0].File, "moon.bmp");
    EXPECT_EQ(main->AlbumSwitch->text(), "縮小しない");
    EXPECT_FALSE(main->AlbumSwitch->isChecked());

    emit main->AlbumSelect->activated(0);
    // Checked means the picture is not shrunk: 320×240 sits at its own size in the top-left of a
    // 640×480 area.
    QTest::mouseClick(main->AlbumSwitch, Qt::LeftButton);
    ASSERT_TRUE(main->AlbumSwitch->isChecked());
    EXPECT_EQ(main->Album1->size(), QSize(640, 480));
    EXPECT_EQ(ShownAt(main->Album1, 319, 239), picture);
    EXPECT_NE(ShownAt(main->Album1, 320, 240), picture);
    EXPECT_NE(ShownAt(main->Album1, 639, 479), picture);

    QTest::mouseClick(main->AlbumSwitch, Qt::LeftButton);
    ASSERT_FALSE(main->AlbumSwitch->isChecked());
    // Unchecked, the box is 413×309. A 4:3 picture fitted to height 309 is 412 wide, so columns 0
    // to 411 are filled.
    EXPECT_EQ(main->Album1->size(), QSize(413, 309));
    EXPECT_EQ(ShownAt(main->Album1, 0, 0), picture);
    EXPECT_EQ(ShownAt(main->Album1, 411, 308), picture); // 412 × 309 is 4:3

    // A tall picture fills the height, as wide as its proportions make it, in the middle.
    main->AddAlbum("tower.bmp", "tower");
    emit main->AlbumSelect->activated(1);
    // Worked example: 100 × 309 / 300 = 103 wide and (413 − 103) / 2 = 155 from the left. The
    // checks allow a pixel of slack at each edge.
    const int width = 100 * 309 / 300, left = (413 - width) / 2;
    for (int y : {0, 154, 308}) {
        EXPECT_EQ(ShownAt(main->Album1, left + 1, y), picture) << y;
        EXPECT_EQ(ShownAt(main->Album1, left + width - 2, y), picture) << y;
        EXPECT_NE(ShownAt(main->Album1, left - 2, y), picture) << y;
        EXPECT_NE(ShownAt(main->Album1, left + width + 1, y), picture) << y;
    }
    emit main->AlbumSelect->activated(0);

    // A picture that has gone: the box names it, the image keeps what it showed.
    std::filesystem::remove(game.Dir.Path / "moon.bmp");
    QStringList texts;
    // The missing file raises one box naming it, and the image keeps its last picture.
    TBoxCounter boxes(game.Answers, 1, &texts);
    emit main->AlbumSelect->activated(0);
    EXPECT_EQ(texts, QStringList{"moon.bmp がオープンできません"});
    EXPECT_EQ(ShownAt(main->Album1, 200, 150), picture);
}

// A letter of many screens opens on its header, where reading begins, and picked again from the
// mailbox after the player has scrolled to its end it opens there again.
TEST(Letters, LongLetterOpensAtItsStartAndSwitchingPagesKeepsTheWait) {
    TLetterGame game;
    game.Answers.Expect("ReceiveDialog", [](QWidget *dialog) { ClickButton(dialog, "開封する"); });
    std::string lines;
    for (int line = 0; line < 200; ++line)
        lines += "長い手紙の一行です。<br>";
    // A bare <footer> names no file.
    game.Play("<ml_receive><title>長い手紙</title>" + lines + "<footer><readdone></ml_receive>" +
              "<fileread end>");
    TDorazuMain *main = game.Main;
    ASSERT_TRUE(Until([&] { return !main->ReceiveDone->isHidden(); }));
    QScrollBar *bar = main->ReceiveScroll->verticalScrollBar();
    // 200 lines must be taller than 20 pixels each, so the letter scrolls.
    EXPECT_GT(main->PostLetter->height(), 200 * 20);
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(main->PostLetter->visibleRegion().boundingRect().top(), 0) << "the header in view";

    // Visiting every page and coming back must leave the wait and its button standing.
    for (QWidget *page : {main->TabWrite, main->TabSend, main->TabAlbum, main->TabReceive}) {
        main->MailManeger->setCurrentWidget(page);
        QTest::qWait(0);
    }
    EXPECT_TRUE(main->Record->Story.WaitFlag);
    EXPECT_FALSE(main->ReceiveDone->isHidden());
    EXPECT_EQ(main->ReceiveSelect->count(), 0);
    // The player scrolls to the end before pressing the button, so the re-pick below starts from
    // the bottom.
    bar->setValue(bar->maximum());
    QTest::mouseClick(main->ReceiveDone, Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return main->ReceiveSelect->count() == 1; }));

    main->ReceiveSelect->setCurrentIndex(0);
    emit main->ReceiveSelect->activated(0);
    // Picked again, the letter opens at its header, not where it was left.
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(main->PostLetter->visibleRegion().boundingRect().top(), 0);
}

// Closing the main window while the story waits for the player, in each of the new waits, ends
// the story at once and leaves no dialog behind. The player here is a timer, as it has to act from
// inside the dialogs' modal loops too.
TEST(Letters, QuittingFromEveryLetterWaitIsClean) {
    const std::string send = "<ml_send><select x><item 1>はい</item></select></ml_send>";
    // Plays a send section up to the wait and tells when it has been reached.
    using TReached = std::function<bool(TDorazuMain *)>;
    // Plays the player's part up to the named wait, called on each timer tick. It clicks the write
    // button, drops the first tile and clicks send as each appears, and by default it reaches the
    // confirmation being shown.
    const auto sendUpTo = [](const char *wait) -> TReached {
        return [wait](TDorazuMain *main) {
            if (!main->StartWrite->isHidden()) {
                // The s literal makes this a string comparison rather than a pointer comparison.
                if (wait == "write button"s) return true;
                main->StartWrite->click();
            }
            if (main->Selecter->isVisible()) {
                if (wait == "choice"s) return true;
                std::unique_ptr<QMimeData> tile(TSelecter::DragData(main->Selecter->Label1));
                DropOn(main->Writeing, *tile);
            }
            if (!main->SendWrite->isHidden()) main->SendWrite->click();
            return main->LastSendAccept && main->LastSendAccept->isVisible();
        };
    };
    struct Case {
        const char *wait;
        std::string scenario;
        const char *answer; // a notice opened on the way
        TReached reached;
    };
    // With no answer, the wait is the notice itself, so it is left open for the close.
    const Case cases[] = {
        {"receive notice", "<ml_receive>手紙</ml_receive>", nullptr,
         [](TDorazuMain *main) {
             return main->LastReceiveDialog && main->LastReceiveDialog->isVisible();
         }},
        {"read-done button", "<ml_receive>手紙<readdone></ml_receive>", "ReceiveDialog",
         [](TDorazuMain *main) { return !main->ReceiveDone->isHidden(); }},
        {"send notice", send, nullptr,
         [](TDorazuMain *main) {
             return main->LastSendDialog && main->LastSendDialog->isVisible();
         }},
        {"write button", send, "SendDialog", sendUpTo("write button")},
        {"choice", send, "SendDialog", sendUpTo("choice")},
        {"confirmation", send, "SendDialog", sendUpTo("confirmation")},
    };
    for (const Case &wait : cases) {
        SCOPED_TRACE(wait.wait);
        // A fresh game for each case, since closing the window ends its story.
        TLetterGame game;
        // A notice that is the wait must stay open for the close rather than be shut as
        // unexpected.
        game.Answers.LeaveOthers = true;
        if (wait.answer)
            game.Answers.Expect(wait.answer, [](QWidget *dialog) {
                dialog->findChild<QPushButton *>("Accept")->click();
            });
        game.Play(wait.scenario + "<fileread end>");
        TDorazuMain *main = game.Main;
        bool closed = false;
        QTimer player;
        QObject::connect(&player, &QTimer::timeout, [&] {
            // `closed` makes sure the window is closed only once.
            if (closed || !wait.reached(main)) return;
            closed = true;
            main->close();
        });
        player.start(5);
        ASSERT_TRUE(Until([&] { return closed; }));
        // The story must report finished within 3 s of the close, with no error left behind.
        ASSERT_TRUE(Until([&] { return main->Story->isFinished(); }, 3000));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(main->Story->LastError().empty());
        player.stop();
        // Clears the quit request that closing left, so the next case's modal loops run.
        ResetQuit();
    }
}

} // namespace
