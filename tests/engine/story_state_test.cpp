// The parameter store and the display requests' waits.

#include "QMBKernel.h"
#include "play.h"

#include <gtest/gtest.h>

namespace {

// Reading an unset name gives 0 and adds no name. Names are kept in the order they were first set,
// and "MET" reuses the slot of "met", overwriting 7 with 0.
TEST(StoryState, AddsNamesOnlyWhenSet) {
    TScriptedPlayer player;
    TQMBEngine engine(player);
    EXPECT_EQ(engine.GetParameter("love"), 0);
    EXPECT_TRUE(player.StoryState.ParamNames.empty());

    engine.SetParameter("met", 1);
    engine.SetParameter("love", 7);
    engine.SetParameter("MET", 0); // names are the same whatever their case
    EXPECT_EQ(player.StoryState.ParamNames, (std::vector<std::string>{"met", "love"}));
    EXPECT_EQ(engine.GetParameter("love"), 7);
    EXPECT_EQ(engine.GetParameter("met"), 0);
}

// The expected count and message take ParamCapacity as 513, so p0 to p512 fill the store.
TEST(StoryState, EndsTheRunWhenTheStoreIsFull) {
    TScriptedPlayer player;
    TQMBEngine engine(player);
    engine.FileName = "title.mle";
    for (int name = 0; name < TStoryState::ParamCapacity; ++name)
        engine.SetParameter("p" + std::to_string(name), name);
    engine.SetParameter("p512", -1); // an existing name still takes a new value
    EXPECT_EQ(engine.GetParameter("p512"), -1);
    try {
        // The refused name throws TScriptError, which gives the file, the name and the count, and
        // leaves the store as it was, so the name still reads as 0.
        engine.SetParameter("one_more", 1);
        FAIL() << "the 514th name was taken";
    } catch (const TScriptError &error) {
        EXPECT_EQ(std::string(error.what()),
                  "title.mle: 'one_more': the story already has 513 flags and parameters, "
                  "no room for another");
    }
    EXPECT_EQ(player.StoryState.ParamNames.size(), 513u);
    EXPECT_EQ(engine.GetParameter("one_more"), 0);
}

// With nothing buffered, DispTelling writes no line.
TEST(StoryState, ShowsNothingForAnEmptyBuffer) {
    TScriptedPlayer player;
    TQMBEngine engine(player);
    engine.DispTelling();
    EXPECT_TRUE(player.Transcript().empty());
}

// Flag a is set first, so each of the 300 nested areas is entered. The run stops past depth 200,
// and the error is the last line.
TEST(StoryState, EndsAbsurdNestingWithAMessage) {
    std::string script;
    for (int depth = 0; depth < 300; ++depth)
        script += "<flagif a>";
    TScriptedPlayer player;
    PlaySection(player, "event", "<flagset a>" + script + "deep");
    EXPECT_EQ(player.Transcript().back(),
              "error test: flagif: areas and included files are nested more than 200 deep");
}

} // namespace
