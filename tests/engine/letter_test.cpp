// The receive and send engines: letters on the pads, their titles, filing, rewriting.

#include "QMBKernel2.h"
#include "play.h"
#include "scenario_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The footer tag draws its sheet and later text continues on it. The filed entry joins the pieces
// with {line} and records the title, the header and the footer. <you> shows the default あなた.
TEST(Receive, OpensWritesAndFilesALetter) {
    TScriptedPlayer player;
    EXPECT_EQ(
        PlaySection(player, "receive",
                    "<title>春の便り</title>こんにちは<br><you>さん<footer foot2.bmp>"
                    "また書きます"),
        Lines({"notice 郵便が届きました", "mail pages shown", "mailbox page",
               "postletter paper header.bmp", "postletter write こんにちは{br}あなたさん",
               "postletter sheet foot2.bmp", "postletter write また書きます",
               "filed mailbox 春の便り header.bmp foot2.bmp: こんにちは{br}あなたさん{line}また書きます",
               "end"}));
}

// Text before readdone waits until the press is answered and is written only after it.
TEST(Receive, WaitsForReadDoneBeforeShowingPendingText) {
    TScriptedPlayer player;
    EXPECT_EQ(PlaySection(player, "receive", "pending<readdone>"),
              Lines({"notice 郵便が届きました", "mail pages shown", "mailbox page",
                     "postletter paper header.bmp", "press 読み終えたら押してください",
                     "postletter write pending",
                     "filed mailbox mail header.bmp footer.bmp: pending", "end"}));
}

// Text before the first header, and text between a footer and the next header, is dropped. A
// header without a name uses header.bmp. The filed entry keeps only the last sheet's text and
// header.
TEST(Receive, StartsANewSheetAtAHeader) {
    TScriptedPlayer player;
    EXPECT_EQ(
        PlaySection(player, "receive", "dropped<header>shown<footer>gone<header second.bmp>kept"),
        Lines({"notice 郵便が届きました", "mail pages shown", "mailbox page",
               "postletter paper header.bmp", "postletter write shown",
               "postletter paper second.bmp", "postletter write kept",
               "filed mailbox mail second.bmp footer.bmp: kept", "end"}));
}

TEST(Receive, KeepsTheTitleAsScanned) {
    TScriptedPlayer player;
    PlaySection(player, "receive", "<title>Hi <b>YOU</b></title>body");
    // end()[-2] is the filed line, just before "end"; the title keeps its tags, in small letters.
    EXPECT_EQ(player.Transcript().end()[-2],
              "filed mailbox hi<b>you</b> header.bmp footer.bmp: body");
}

// A missing header picture ends the run, whereas a missing event picture only gives a notice.
TEST(Receive, EndsTheRunWhenAHeaderPictureFails) {
    TScriptedPlayer player;
    player.MissingFiles = {"header.bmp"};
    EXPECT_EQ(PlaySection(player, "receive", "text"),
              Lines({"notice 郵便が届きました", "mail pages shown", "mailbox page",
                     "error test: header.bmp: the picture can't be loaded"}));
}

// The shared reply holds a choice, a parmadd and a setyou, so it shows what a rewrite undoes and
// what it keeps.
const char *const Reply = "<title>お返事</title><p>お手紙ありがとう。"
                          "<select feel><item 1>うれしい</item><item 2>さびしい</item></select>"
                          "<parmadd love 1 0>"
                          "<parmeq feel 1>とてもうれしいです。</parmeq>"
                          "<parmeq feel 2>少しさびしいです。</parmeq><setyou>ゆう</setyou>";

// After confirming, the letter is filed with the chosen branch only, and shuter01.bmp is drawn as
// the paper.
TEST(Send, ComposesConfirmsAndPostsALetter) {
    TScriptedPlayer player;
    player.Drops = {1};
    EXPECT_EQ(
        PlaySection(player, "send", Reply),
        Lines({"mail pages shown", "notice 読んだら返事を書いてあげましょう", "press 手紙を書く",
               "writeing paper header.bmp", "writeing write {p}お手紙ありがとう。",
               "choices 1 うれしい | 2 さびしい", "take 1", "writeing write とてもうれしいです。",
               "writeing sheet footer.bmp", "press 手紙を送る", "confirm 手紙を送る",
               "filed posted お返事 header.bmp footer.bmp: "
               "{p}お手紙ありがとう。{line}とてもうれしいです。",
               "writeing paper shuter01.bmp", "end"}));
}

// Rewrites = 1 makes the player ask for one rewrite. Drops gives 1 to the first attempt and 2 to
// the second. The probe engine shares the player's state, so love starts at 5.
TEST(Send, RewritingRestoresParametersButNotNames) {
    TScriptedPlayer player;
    player.Drops = {1, 2};
    player.Rewrites = 1;
    TQMBEngine probe(player);
    probe.SetParameter("love", 5);

    PlaySection(player, "send", std::string(Reply) + "<header second.bmp>");
    const auto lines = player.Transcript();
    // The second attempt starts afresh with the header that was current when the first ended.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "writeing paper second.bmp"), 3);
    // The filed text is empty because the trailing header tag starts a new sheet after all the
    // text.
    EXPECT_EQ(lines.end()[-3], "filed posted お返事 second.bmp footer.bmp: ");
    // 5 plus one parmadd gives 6; the discarded attempt's add is undone.
    EXPECT_EQ(probe.GetParameter("love"), 6); // one parmadd counted, not two
    EXPECT_EQ(probe.GetParameter("feel"), 2); // the accepted attempt's choice
    // Names are kept in the order they were first used.
    EXPECT_EQ(player.StoryState.ParamNames, (std::vector<std::string>{"love", "feel"}));
    EXPECT_EQ(Readable(player.StoryState.YouName), "ゆう");
}

// Only one attempt is discarded. The second attempt sets tried again, which is why the final value
// is 1 even though the first attempt's flag was forgotten.
TEST(Send, ForgetsNamesFirstAddedByADiscardedAttempt) {
    TScriptedPlayer player;
    player.Rewrites = 1;
    PlaySection(player, "send", "<flagif tried>second try</flagif><flagset tried>");
    // The flag set by the discarded attempt is gone when the second attempt runs.
    const auto lines = player.Transcript();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "confirm 書き直す"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "writeing write second try"), 0);
    EXPECT_EQ(TQMBEngine(player).GetParameter("tried"), 1);
}

TEST(Send, DrawsThePictureNamedByTheFooterTagWhenTheAttemptEnds) {
    TScriptedPlayer player;
    PlaySection(player, "send", "first<footer Foot3.bmp>");
    EXPECT_EQ(player.Transcript()[4], "writeing write first");
    EXPECT_EQ(player.Transcript()[5], "writeing sheet foot3.bmp");
    // Without a title tag, the letter is filed as "sendmail". Index -3 skips the shuter01.bmp
    // paper and "end".
    EXPECT_EQ(player.Transcript().end()[-3], "filed posted sendmail header.bmp foot3.bmp: first");
}

} // namespace
