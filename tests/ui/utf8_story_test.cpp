// A story written in UTF-8 plays in the game as written: the opening scene of its first file is
// shown, no box stops the player, and a character the game can't show ends the run at its place.

#include "game.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8Story, PlaysAsWrittenAndRefusesWhatItCanNotShow) {
    struct Case {
        const char *title; // UTF-8, as an author's editor saves it
        const char *shown; // what the message view draws
        const char *error; // the run's error; "" when it ends
    };
    const Case cases[] = {
        // Before, the garbled bytes swallowed the '<' of <br>, and with it the opening scene.
        {"<ml_event><meswinon>はじまりの夕暮れ。<br>あとの話</ml_event>\n<fileread end>",
         "はじまりの夕暮れ。あとの話", ""},
        {"<ml_event><meswinon>\n月と😀</ml_event>\n<fileread end>", "",
         "title.mle:2:3: U+1F600 is not a JIS X 0208 character; the game shows only ASCII and those "
         "(no half-width katakana, no supplementary kanji, no emoji)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        TGame game;
        game.Dir.WriteBytes("title.mle", c.title);
        game.Start();
        // Each page waits for a click; the story ends once all are turned.
        ASSERT_TRUE(TGame::WaitFor([&] {
            if (!game.Main().Story->isFinished()) TGame::Click(game.Main().MainScreen);
            return game.Main().Story->isFinished();
        }));
        EXPECT_EQ(game.MainText.toStdString(), c.shown);
        EXPECT_EQ(game.Boxes, QStringList());
        EXPECT_EQ(game.Main().Story->LastError(), c.error);
    }
}

} // namespace
