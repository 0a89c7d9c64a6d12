// qmb-play --resume: a save sent with a bug report plays on as the game would have, and a save
// that can't be used is refused with why.

#include "QMBSave.h"
#include "run_command.h"
#include "savefile.h"
#include "scenario_dir.h"
#include "scripted_player.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

TCommandRun Play(const std::string &arguments) {
    return RunCommand(std::string(QMB_PLAY) + " " + arguments + " 2>&1");
}

// Keeps the save the game would write as the chain starts each file.
class TSavingPlayer : public TScriptedPlayer {
public:
    std::map<std::string, TSaveGame> Saves;
    void ChainFileStarting(const std::string &file) override {
        Saves[file].NextFile = file;
        Saves[file].TakeStory(StoryState);
    }
};

TEST(PlayResume, PlaysOnFromASaveAsTheWholeRunDid) {
    const auto previous = std::filesystem::current_path();
    {
        TScenarioDir dir;
        const std::string toss = "<ml_event><parmset coin 0 2><parmeq coin 0>表</parmeq>"
                                 "<parmeq coin 1>裏</parmeq><you></ml_event>";
        dir.Write("title.mle",
                  "<ml_event><setyou>ユキ</setyou></ml_event>" + toss + "<fileread a.mle>");
        dir.Write("a.mle", toss + toss + "<fileread b.mle>");
        dir.Write("b.mle", toss + toss + toss + "<fileread end>");
        TSavingPlayer player;
        player.StoryState.Random.Seed(99);
        player.PlayStory();
        ASSERT_EQ(player.Transcript().back(), "end");
        const std::string folder = "'" + dir.Path.string() + "'";
        const TCommandRun whole = Play(folder + " --seed 99");
        ASSERT_EQ(whole.Status, 0) << whole.Output;
        for (const char *file : {"a.mle", "b.mle"}) {
            const std::string save = (dir.Path / (std::string(file) + ".save")).string();
            TSaveFile::Write(save, player.Saves.at(file).Encode());
            // The save's dice count, not the seed given.
            const TCommandRun resumed = Play(folder + " --seed 5 --resume '" + save + "'");
            EXPECT_EQ(resumed.Status, 0) << resumed.Output;
            ASSERT_LT(resumed.Output.size(), whole.Output.size());
            EXPECT_EQ(whole.Output.substr(whole.Output.size() - resumed.Output.size()),
                      resumed.Output)
                << file;
        }

        TSaveGame gone;
        gone.NextFile = "gone.mle";
        TSaveFile::Write((dir.Path / "gone.save").string(), gone.Encode());
        TSaveFile::Write((dir.Path / "cut.save").string(), gone.Encode().substr(0, 20));
        const TCommandRun refused = Play(folder + " --resume '" + (dir.Path / "gone.save").string() + "'");
        EXPECT_EQ(refused.Status, 65);
        EXPECT_NE(refused.Output.find("the script file 'gone.mle' to go on with can't be read"),
                  std::string::npos)
            << refused.Output;
        const TCommandRun cut = Play(folder + " --resume '" + (dir.Path / "cut.save").string() + "'");
        EXPECT_EQ(cut.Status, 65);
        EXPECT_NE(cut.Output.find("the save ends inside the script file name"), std::string::npos)
            << cut.Output;
    }
    std::filesystem::current_path(previous);
}

} // namespace
