// The wait code in an event message, played through the real forms: one pause for both views on
// the message thread, the GUI thread free meanwhile, and a click that ends the pause.

#include "game.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include <vector>

namespace {

// When each piece was drawn on each view, in milliseconds from the start of the game.
struct TDrawnPiece {
    QString Piece;
    qint64 At;
};

class EventMessage : public testing::Test {
protected:
    void Start(const std::string &title) {
        Game.Write("title.mle", title);
        Game.Start();
        Clock.start();
        // Set before the event loop runs again, so before the story's first hand-over.
        const auto record = [this](std::vector<TDrawnPiece> &pieces, QString &text) {
            return [this, &pieces, &text](const QString &piece, QRect) {
                pieces.push_back({piece, Clock.elapsed()});
                text += piece;
            };
        };
        Game.Main().MainMessage->PieceDrawn = record(MainPieces, Game.MainText);
        Game.MessageWindow().WinMessage->PieceDrawn = record(WinPieces, Game.WinText);
    }

    bool Waits(TPageWait wait) const {
        const TEventMessage *thread = Game.Main().EventThread;
        return thread && thread->Waits == wait;
    }

    // When the view drew the piece; -1 when it did not.
    static qint64 DrawnAt(const std::vector<TDrawnPiece> &pieces, const QString &piece) {
        for (const TDrawnPiece &drawn : pieces)
            if (drawn.Piece == piece) return drawn.At;
        return -1;
    }

    TGame Game;
    QElapsedTimer Clock;
    std::vector<TDrawnPiece> MainPieces, WinPieces;
};

// Both views show the text before the wait together, then one pause of about a second, then both
// the rest; a call queued on the GUI thread during the pause runs in it.
TEST_F(EventMessage, BothViewsDrawUpToTheWaitThenPauseOnceWhileTheWindowAnswers) {
    Start("<ml_event><meswinon>まえ<w>あと</ml_event><fileread end>");
    ASSERT_TRUE(TGame::WaitFor([&] { return Waits(TPageWait::Pause); }));
    bool answered = false, answeredInThePause = false;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            answered = true;
            answeredInThePause = !Game.MainText.contains("あ") && !Game.WinText.contains("あ");
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(TGame::WaitFor([&] { return answered; }));
    EXPECT_TRUE(answeredInThePause) << "the GUI thread was held during the pause";
    ASSERT_TRUE(TGame::WaitFor([&] { return Waits(TPageWait::Click); }));
    EXPECT_EQ(Game.MainText, QStringLiteral("まえあと"));
    EXPECT_EQ(Game.WinText, QStringLiteral("まえあと"));

    const qint64 start = std::min(MainPieces.front().At, WinPieces.front().At);
    for (const auto *pieces : {&MainPieces, &WinPieces}) {
        SCOPED_TRACE(pieces == &MainPieces ? "MainMessage" : "WinMessage");
        EXPECT_LE(DrawnAt(*pieces, QStringLiteral("え")) - start, 100);
        const qint64 rest = DrawnAt(*pieces, QStringLiteral("あ")) - start;
        EXPECT_GE(rest, 900) << "the pause was cut short";
        EXPECT_LE(rest, 1800) << "more than one pause";
    }
}

// A click in a pause ends it and the page's later pauses: the rest shows at once. It does not also
// turn the page: the next page waits for a click of its own.
TEST_F(EventMessage, AClickInThePauseShowsTheRestWithoutTurningThePage) {
    Start("<ml_event><meswinon>まえ<w>あと<w>さらに<pause>つぎ</ml_event><fileread end>");
    ASSERT_TRUE(TGame::WaitFor([&] { return Waits(TPageWait::Pause); }));
    QElapsedTimer sinceClick;
    sinceClick.start();
    TGame::Click(Game.MessageWindow().WinMessage);
    ASSERT_TRUE(TGame::WaitFor([&] { return Waits(TPageWait::Click); }));
    EXPECT_LT(sinceClick.elapsed(), 900) << "a pause ran on after the click";
    EXPECT_EQ(Game.MainText, QStringLiteral("まえあとさらに"));
    EXPECT_EQ(Game.WinText, QStringLiteral("まえあとさらに"));
    EXPECT_FALSE(Game.Main().Record->Story.ClickFlag);

    TGame::Click(Game.Main().MainScreen);
    ASSERT_TRUE(TGame::WaitFor([&] { return Game.WinText.contains("つぎ"); }));
    EXPECT_TRUE(Game.MainText.endsWith(QStringLiteral("　つぎ")));
}

// Where the window's view fills its page before the wait, it keeps that page while the main
// window's view goes on after the pause; the next page is the same on both.
TEST_F(EventMessage, AViewWhosePageFilledFirstKeepsItsPageThroughThePause) {
    // The window's view is lower than the main one: two lines to its four.
    Game.Picture("mesback.bmp", {585, 80}, QColor(20, 40, 160));
    Start("<ml_event><meswinon>いち<br>に<br>さん<w>し<br>ご<br>ろく</ml_event><fileread end>");
    ASSERT_TRUE(TGame::WaitFor([&] { return Waits(TPageWait::Click); }));
    EXPECT_EQ(Game.MainText, QStringLiteral("いちにさんしご"));
    EXPECT_EQ(Game.WinText, QStringLiteral("いちに"));
    Game.MainText.clear();
    Game.WinText.clear();
    TGame::Click(Game.Main().MainScreen);
    ASSERT_TRUE(TGame::WaitFor([&] { return Game.MainText.contains("ろく"); }));
    EXPECT_EQ(Game.WinText, Game.MainText);
}

} // namespace
