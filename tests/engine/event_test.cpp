// The event engine: click waits, the message display switch, album entries, included files.

#include "QMBKernel2.h"
#include "play.h"
#include "scenario_dir.h"

#include <gtest/gtest.h>

namespace {

// An empty event section still hides the mail pages before it returns, so even nothing to show
// yields two transcript lines.
TEST(Event, HidesTheMailPagesAndReturnsForAnEmptySection) {
    TScriptedPlayer player;
    EXPECT_EQ(PlaySection(player, "event", ""), Lines({"mail pages hidden", "end"}));
}

TEST(Event, WaitsForOneMoreClickAfterTheText) {
    TScriptedPlayer player;
    // A click made before the wait doesn't count: the flag is cleared first.
    player.StoryState.ClickFlag = true;
    // Each clickwait gives its own click line. The text before the first wait is shown and read
    // before the clicks, while the text after the last wait is shown only when the section ends.
    EXPECT_EQ(PlaySection(player, "event", "text<clickwait><clickwait>more"),
              Lines({"mail pages hidden", "message text", "read", "click", "click", "message more",
                     "read", "end"}));
}

TEST(Event, SwitchesTheMessageDisplayWithoutFlushing) {
    TScriptedPlayer player;
    // The display switches take effect at once, but text is held until the section ends. So
    // "before" and "after" join into one message, shown after both switches.
    EXPECT_EQ(PlaySection(player, "event", "before<meswinoff>after<meswinon>"),
              Lines({"mail pages hidden", "message display off", "message display on",
                     "message beforeafter", "read", "end"}));
}

TEST(Event, AddsAlbumEntriesOnlyWithTwoArguments) {
    TScriptedPlayer player;
    // Only the two-argument forms add entries; one or three arguments add nothing. The file name
    // is lower-cased (Sky.bmp becomes sky.bmp), and two entries may share a title.
    EXPECT_EQ(PlaySection(player, "event",
                          "<album Sky.bmp 空><album only.bmp><album a b c><album sky2.bmp 空>"),
              Lines({"mail pages hidden", "album sky.bmp 空", "album sky2.bmp 空", "end"}));
}

TEST(Event, IncludesTheSectionsOfAnotherFile) {
    TScenarioDir dir;
    // The include names Part.mle while the file on disk is part.mle, and it still runs, so script
    // names are matched lower-cased.
    dir.Write("title.mle", "<ml_event>before<include Part.mle>after</ml_event><fileread end>");
    // The top-level fileread in part.mle ends that file, so the event after it ("never") is never
    // shown. The ml_receive before it still files its letter.
    dir.Write("part.mle", "<ml_event>inner<fileread chosen.mle></ml_event>"
                          "<ml_receive>letter</ml_receive><fileread ignored.mle>"
                          "<ml_event>never</ml_event>");
    dir.Write("chosen.mle", "<ml_event>chosen</ml_event><fileread end>");
    TScriptedPlayer player;
    player.PlayStory();
    // The included file's top-level fileread only ends that file; the fileread inside its event
    // names the story's next file, but the later top-level one in title.mle wins.
    EXPECT_EQ(player.TranscriptText(),
              Lines({"mail pages hidden", "message before", "read", "mail pages hidden",
                     "message inner", "read", "notice 郵便が届きました", "mail pages shown",
                     "mailbox page", "postletter paper header.bmp", "postletter write letter",
                     "filed mailbox mail header.bmp footer.bmp: letter", "message after", "read",
                     "end"}));
}

TEST(Event, SetsTheStorysNextFileFromAnIncludedEvent) {
    TScenarioDir dir;
    dir.Write("title.mle", "<ml_event><include part.mle></ml_event>");
    dir.Write("part.mle", "<ml_event><fileread chosen.mle></ml_event>");
    dir.Write("chosen.mle", "<ml_event>chosen</ml_event><fileread end>");
    TScriptedPlayer player;
    // Each of the three events hides the mail pages once. Because title.mle has no top-level
    // fileread, the fileread inside part.mle's event picks chosen.mle.
    player.PlayStory();
    EXPECT_EQ(player.TranscriptText(),
              Lines({"mail pages hidden", "mail pages hidden", "mail pages hidden",
                     "message chosen", "read", "end"}));
}

TEST(Event, EndsTheRunOnAMissingOrSelfIncludedFile) {
    {
        TScenarioDir dir;
        // "x" is flushed and read before the include fails, and "y" is never shown because the
        // error ends the run.
        dir.Write("title.mle", "<ml_event>x<include gone.mle>y</ml_event>");
        TScriptedPlayer player;
        player.PlayStory();
        EXPECT_EQ(player.TranscriptText(),
                  Lines({"mail pages hidden", "message x", "read",
                         "error title.mle:1: can't open the script file 'gone.mle': No such file "
                         "or directory"}));
    }
    {
        TScenarioDir dir;
        // The self-include recurses until the nesting passes 200, then stops with this error
        // rather than looping.
        dir.Write("title.mle", "<ml_event><include title.mle></ml_event>");
        TScriptedPlayer player;
        player.PlayStory();
        EXPECT_EQ(player.Transcript().back(), "error title.mle:1: include title.mle: areas and "
                                              "included files are nested more than 200 deep");
    }
}

TEST(Event, RunsCommonTagsBeforeItsOwn) {
    TScriptedPlayer player;
    player.Drops = {1};
    // The flag set just before flagif lets the click through. The unknown tag and the
    // argument-less include add no transcript lines.
    EXPECT_EQ(PlaySection(player, "event",
                          "<flagset a><flagif a><clickwait></flagif><unknown tag>"
                          "<select s><item 1>x</item></select><include>"),
              Lines({"mail pages hidden", "click", "choices 1 x", "take 1", "end"}));
}

} // namespace
