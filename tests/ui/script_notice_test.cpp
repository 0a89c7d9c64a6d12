// A script file in UTF-8 rather than EUC-JP: the game tells the player once per file, in a box
// and on stderr, how to convert it, and the story goes on as before.

#include "game.h"
#include "scriptnotice.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptNotice, TellsOnceForAUtf8FileAndTheStoryGoesOn) {
    TGame game;
    // "あ" in UTF-8, written as it is; the included file is read three times.
    game.Dir.WriteBytes("inc.mle", "<ml_event>\xE3\x81\x82</ml_event>");
    game.Write("title.mle", "<ml_event><include inc.mle><include inc.mle>あとの話"
                            "<include inc.mle></ml_event><fileread end>");
    testing::internal::CaptureStderr();
    game.Start();
    // Each page waits for a click; the story ends once all are turned.
    ASSERT_TRUE(TGame::WaitFor([&] {
        if (!game.Main().Story->isFinished()) TGame::Click(game.Main().MainScreen);
        return game.Main().Story->isFinished();
    }));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(game.MainText.contains("あとの話"));
    EXPECT_EQ(game.Boxes, QStringList{TScriptNotice::Utf8Text("inc.mle")});
    EXPECT_TRUE(game.Boxes.front().contains("iconv -f UTF-8 -t EUC-JP 'inc.mle'"));
    // Once, as a line of its own; Qt's platform notes may come between.
    const std::string line = TScriptNotice::Utf8Line("inc.mle") + "\n";
    const size_t first = errors.find(line);
    ASSERT_NE(first, std::string::npos) << errors;
    EXPECT_TRUE(first == 0 || errors[first - 1] == '\n');
    EXPECT_EQ(errors.find(line, first + 1), std::string::npos) << errors;
    EXPECT_EQ(game.Main().Story->LastError(), "");
}

} // namespace
