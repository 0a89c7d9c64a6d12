// The title engine and the chain of script files.

#include "QMBKernel2.h"
#include "play.h"
#include "scenario_dir.h"

#include <gtest/gtest.h>

namespace {

// One script file written into the scenario folder before play.
struct File {
    const char *name;
    const char *text;
};

// Writes every file, plays the story from title.mle, and gives the whole transcript as one text.
std::string PlayFiles(std::initializer_list<File> files) {
    TScenarioDir dir;
    for (const File &file : files)
        dir.Write(file.name, file.text);
    TScriptedPlayer player;
    player.PlayStory();
    return player.TranscriptText();
}

// The scanner lowers tags, so "Second.MLE" opens second.mle. Once a top-level fileread has named
// the next file, the later "never" section does not run, and "end" finishes the chain.
TEST(Title, FollowsTheChainOfFilesToEnd) {
    EXPECT_EQ(PlayFiles({{"title.mle", "<ml_event>one</ml_event><fileread Second.MLE><ml_event>"
                                       "never</ml_event>"},
                         {"second.mle", "<ml_event>two</ml_event><fileread end>"}}),
              Lines({"mail pages hidden", "message one", "read", "mail pages hidden", "message two",
                     "read", "end"}));
}

// On the first pass, flag again is unset, so the title's event shows nothing and only names
// second.mle. That file sets the flag and names nothing, which sends play back to the title.
TEST(Title, GoesBackToTheTitleWhenNoFileIsNamed) {
    // second.mle names no next file, so title.mle runs again; its flag then leads elsewhere.
    EXPECT_EQ(PlayFiles({{"title.mle", "<ml_event><flagif again>again<fileread end></flagif>"
                                       "<flagunless again><fileread second.mle></flagunless>"
                                       "</ml_event>"},
                         {"second.mle", "<ml_event><flagset again>second</ml_event>"}}),
              Lines({"mail pages hidden", "mail pages hidden", "message second", "read",
                     "mail pages hidden", "message again", "read", "end"}));
}

// Outside sections, text, br and flagset have no effect: met stays unset. An empty fileread names
// no file.
TEST(Title, IgnoresTextAndCommonTagsBetweenSections) {
    EXPECT_EQ(PlayFiles({{"title.mle", "story text<flagset met><br><fileread>"
                                       "<ml_event><flagif met>met</flagif>x</ml_event>"
                                       "<fileread end>"}}),
              Lines({"mail pages hidden", "message x", "read", "end"}));
}

// A fileread inside an event leads on unless a later top-level fileread replaces it. In the second
// case the missing file is never opened, so no error appears.
TEST(Title, LetsALaterTopLevelFilereadWin) {
    const char *middle = "<ml_event><fileread from_event.mle></ml_event>";
    EXPECT_EQ(PlayFiles({{"title.mle", middle}, {"from_event.mle", "<fileread end>"}}),
              Lines({"mail pages hidden", "end"}));
    EXPECT_EQ(
        PlayFiles({{"title.mle", "<ml_event><fileread missing.mle></ml_event><fileread end>"}}),
        Lines({"mail pages hidden", "end"}));
}

// The error line gives the file and the line of the tag, then the system's reason.
TEST(Title, EndsSilentlyOnAMissingNextFile) {
    EXPECT_EQ(PlayFiles({{"title.mle", "<fileread nowhere.mle>"}}),
              "error title.mle:1: can't open the script file 'nowhere.mle': No such file or "
              "directory");
}

// Each ml_receive starts from header.bmp again, so h2.bmp set in the first letter is gone in the
// second.
TEST(Title, GivesEachSectionAFreshEngine) {
    TScenarioDir dir;
    dir.Write("title.mle", "<ml_receive><header h2.bmp>one</ml_receive>"
                           "<ml_receive>two</ml_receive><fileread end>");
    TScriptedPlayer player;
    player.PlayStory();
    // The second letter starts again from the default header.
    EXPECT_EQ(
        player.TranscriptText(),
        Lines({"notice 郵便が届きました", "mail pages shown", "mailbox page",
               "postletter paper header.bmp", "postletter paper h2.bmp", "postletter write one",
               "filed mailbox mail h2.bmp footer.bmp: one", "notice 郵便が届きました",
               "mail pages shown", "mailbox page", "postletter paper header.bmp",
               "postletter write two", "filed mailbox mail header.bmp footer.bmp: two", "end"}));
}

// An ml_event with no closing tag runs to the end of the file, so its fileread still leads to end.
TEST(Title, TakesAnUnclosedSectionToTheEnd) {
    EXPECT_EQ(PlayFiles({{"title.mle", "<ml_event>open<fileread end>"}}),
              Lines({"mail pages hidden", "message open", "read", "end"}));
}

} // namespace
