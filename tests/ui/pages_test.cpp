// qmb-play --pages and --shots against the game itself: each page the tool lays out is the page the
// player sees at that click, pixel for pixel, read back from the PNG file the tool wrote: the
// message window, or with it switched off the main window's screen and view; the tool's lines are
// those the view drew.

#include "QMBPlay.h"
#include "game.h"
#include "message.h"
#include "screen.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// The tool's page lines and the names of the pictures it wrote for them, run in the game's folder.
std::vector<std::string> ToolShots(TGame &game, TQMBPlay &play) {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(game.Dir.Path);
    play.Pages = true;
    play.ShotsDir = (game.Dir.Path / "shots").string();
    std::filesystem::create_directories(play.ShotsDir);
    const std::vector<std::string> lines = play.PlayOnce();
    std::filesystem::current_path(previous);
    std::vector<std::string> shots;
    for (const std::string &line : lines) {
        if (line.rfind(R"({"type":"page")", 0) != 0) continue;
        // A page without its picture gives a name that won't load.
        const size_t at = line.find(R"("shot":")");
        shots.push_back(at == std::string::npos
                            ? std::string()
                            : line.substr(at + 8, line.find('"', at + 8) - at - 8));
    }
    return shots;
}

// How many of the character fill the first line of the message view, as it breaks them.
int CharactersToFillALine() {
    TMessage view;
    int first = 0;
    view.PieceDrawn = [&](const QString &piece, QRect cell) {
        if (piece == QStringLiteral("あ") && cell.y() == TMessage::Margin) ++first;
    };
    std::string text;
    for (int count = 0; count < 60; ++count)
        text += "\xA4\xA2"; // あ in EUC-JP
    view.PutText(text);
    return first;
}

// The game's event messages as the player sees them, as Seen takes them from the game, at each
// click the event message thread waits for. Waits of the story itself (clickwait) are clicked
// through, and a choice is answered with its first phrase as a drop sets it.
std::vector<QImage> PlayedPages(TGame &game, size_t count,
                                const std::function<QImage(TGame &)> &seen) {
    std::vector<QImage> pages;
    TDorazuMain &main = game.Main();
    const auto atPage = [&] {
        const TEventMessage *thread = main.EventThread;
        return thread && thread->Waits == TPageWait::Click && !main.Record->Story.ClickFlag;
    };
    while (pages.size() < count) {
        if (!TGame::WaitFor([&] {
                return atPage() ||
                       (main.Record->LastWait == TWait::Choice && !main.Record->Story.SelectDone) ||
                       (main.Record->LastWait == TWait::Click && !main.Record->Story.ClickFlag &&
                        !(main.EventThread && main.EventThread->isRunning()));
            }))
            break;
        if (atPage()) {
            pages.push_back(seen(game));
            TGame::Click(main.MainScreen);
            TGame::WaitFor([&] { return !main.Record->Story.ClickFlag && !atPage(); });
        } else if (main.Record->LastWait == TWait::Choice) {
            main.Record->Story.SelectValue = 1;
            main.Record->Story.SelectDone = true;
            TGame::WaitFor([&] { return main.Record->LastWait != TWait::Choice; });
        } else {
            TGame::Click(main.MainScreen);
            TGame::WaitFor([&] { return !main.Record->Story.ClickFlag; });
        }
    }
    return pages;
}

struct TPageCase {
    const char *Name;
    std::string Event; // between <meswinon> and </ml_event>
};

TEST(Pages, EachPageOfTheToolIsThePageTheGameShowsAtThatClick) {
    const int fill = CharactersToFillALine();
    ASSERT_GT(fill, 10);
    std::string fullLine;
    for (int count = 0; count < fill; ++count)
        fullLine += "あ";
    const TPageCase cases[] = {
        {"a line that exactly fills the width, then br", fullLine + "<br>つぎの行"},
        {"text after a choice",
         "まえの文<select c><item 1>はい</item><item 2>いいえ</item></select>あとの文"},
        {"text after clickwait", "まえの文<clickwait>あとの文<br>もう一行"},
        {"pause at a page end", "一行目<br>二行目<br>三行目<br>四行目<pause>つぎのページ"},
        {"a long text over pages", fullLine + fullLine + fullLine + fullLine + fullLine + "おわり"},
        {"a line that exactly fills the width, then p", fullLine + "<p>つぎの段落"},
        {"a full last line, then pause", "一行目<br>二行目<br>三行目<br>" + fullLine + "<pause>つぎ"},
        {"text that ends at the end of a page", fullLine + fullLine + fullLine + fullLine},
    };
    for (const TPageCase &test : cases) {
        SCOPED_TRACE(test.Name);
        TGame game;
        game.Write("title.mle", "<ml_event><meswinon>" + test.Event + "</ml_event><fileread end>");
        TQMBPlay play;
        const std::vector<std::string> shots = ToolShots(game, play);
        ASSERT_FALSE(shots.empty());

        game.Start();
        const std::vector<QImage> played = PlayedPages(game, shots.size(), [](TGame &game) {
            return game.MessageWindow().WinMessage->Shown();
        });
        ASSERT_EQ(played.size(), shots.size()) << "the game showed fewer pages than the tool";
        for (size_t page = 0; page < shots.size(); ++page) {
            SCOPED_TRACE("page " + std::to_string(page + 1) + ": " + shots[page]);
            QImage shot;
            ASSERT_TRUE(shot.load(QString::fromStdString(play.ShotsDir + "/" + shots[page])));
            EXPECT_EQ(shot.convertToFormat(QImage::Format_RGB32),
                      played[page].convertToFormat(QImage::Format_RGB32));
        }
        // The game's last page stays up until the story ends: nothing more to click, and its
        // wait mark has gone with the click.
        EXPECT_TRUE(TGame::WaitFor([&] {
            return game.Main().Record->LastWait == TWait::MessageRead || !game.Main().EventThread ||
                   !game.Main().EventThread->isRunning();
        }));
        EXPECT_TRUE(TGame::WaitFor([&] {
            return !game.Main().EventThread || !game.Main().EventThread->isRunning();
        }));
        EXPECT_NE(game.MessageWindow().WinMessage->Shown(), played.back());
    }
}

// A break right after a full line ends that line once: no blank line.
TEST(Pages, AFullLineFollowedByABreakShowsNoBlankLine) {
    const int fill = CharactersToFillALine();
    std::string fullLine;
    for (int count = 0; count < fill; ++count)
        fullLine += "あ";
    TScenarioDir dir;
    dir.Write("title.mle", "<ml_event><meswinon>" + fullLine + "<br>つぎ<br>" +
                               "みじかい<br>おわり" + "</ml_event><fileread end>");
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path);
    TQMBPlay play;
    play.Pages = true;
    const std::vector<std::string> lines = play.PlayOnce();
    std::filesystem::current_path(previous);
    std::string pages;
    for (const std::string &line : lines)
        if (line.rfind(R"({"type":"page")", 0) == 0) pages += line + "\n";
    EXPECT_EQ(pages, R"({"type":"page","lines":[")" + fullLine +
                         R"(","つぎ","みじかい","おわり"]})"
                         "\n");
}

} // namespace

// With the message window switched off the player sees the picture screen with the view over it,
// its background blended from the picture shown when the display came on; a later picture shows
// around the view and not under it, and text drawn with the display off leaves the screen alone.
TEST(Pages, WithTheWindowSwitchedOffEachShotIsTheMainWindowAtThatClick) {
    TGame game;
    QImage screen(Screen::Area.size(), QImage::Format_RGB32);
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            screen.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, (x + y) & 255));
    screen.save(QString::fromStdString((game.Dir.Path / "screen.bmp").string()), "BMP");
    game.Picture("other.bmp", {400, 300}, QColor(250, 200, 30));
    game.Write("title.mle", "<ml_event><picture screen.bmp><meswinon>一ページ目<pause>二ページ目"
                            "<picture other.bmp>三ページ目<clickwait><meswinoff>見えない文"
                            "</ml_event><fileread end>");
    TQMBPlay play;
    play.MessageWindow = false;
    const std::vector<std::string> shots = ToolShots(game, play);
    ASSERT_EQ(shots.size(), 4u);

    game.Start();
    game.Main().SetMessageWindowOn(false); // the story asks for the display only once it runs
    // The client area as the toolkit paints it; the screen reaches 2 pixels past it.
    const QRect client(QPoint(0, 0), game.Main().centralWidget()->size());
    const std::vector<QImage> played = PlayedPages(game, shots.size(), [&](TGame &game) {
        return game.Main().centralWidget()->grab(client).toImage();
    });
    ASSERT_EQ(played.size(), shots.size());
    for (size_t page = 0; page < shots.size(); ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1) + ": " + shots[page]);
        QImage shot;
        ASSERT_TRUE(shot.load(QString::fromStdString(play.ShotsDir + "/" + shots[page])));
        EXPECT_EQ(shot.size(), Screen::Area.size());
        EXPECT_EQ(shot.copy(client).convertToFormat(QImage::Format_RGB32),
                  played[page].convertToFormat(QImage::Format_RGB32));
    }
    // Not a blank screen passing for a blank screen: the last shot is the new picture alone, the
    // second has the view over it.
    QImage last, second;
    ASSERT_TRUE(last.load(QString::fromStdString(play.ShotsDir + "/" + shots[3])));
    ASSERT_TRUE(second.load(QString::fromStdString(play.ShotsDir + "/" + shots[2])));
    const QPoint inView = Screen::MessageAt + QPoint(40, 40);
    EXPECT_EQ(last.pixelColor(inView), QColor(250, 200, 30));
    EXPECT_NE(second.pixelColor(inView), QColor(250, 200, 30));
    EXPECT_EQ(second.pixelColor(10, 10), QColor(250, 200, 30));
}
