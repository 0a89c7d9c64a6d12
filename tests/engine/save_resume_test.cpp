// A story saved as the chain starts each file and resumed from that save goes on exactly as the
// run that was never interrupted: the same transcript from that point, with the same dice and the
// same choices, along every path of the bundled story.

#include "QMBSave.h"
#include "play.h"
#include "scenario_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The player who saves at each file start: the save as it would be written, where the transcript
// stood, and which choices were still to come.
class TSavingPlayer : public TScriptedPlayer {
public:
    struct TPoint {
        std::string Bytes;
        std::size_t Lines;
        std::deque<std::int32_t> DropsLeft;
    };
    std::vector<TPoint> Points;

    void ChainFileStarting(const std::string &file) override {
        TSaveGame save;
        save.NextFile = file;
        save.TakeStory(StoryState);
        Points.push_back({save.Encode(), Transcript().size(), Drops});
    }
};

class SaveResume : public testing::Test {
protected:
    const TInFolder InScenario{LUNALETTA_SCENARIO_DIR};
};

TEST_F(SaveResume, GoesOnAsTheRunThatWasNeverInterrupted) {
    for (int season = 1; season <= 3; ++season) {
        for (int wish = 1; wish <= 2; ++wish) {
            TSavingPlayer whole;
            whole.Drops = {season, wish, season, wish};
            whole.Rewrites = 1;
            whole.StoryState.Random.Seed(1234567u + unsigned(season * 10 + wish));
            whole.PlayStory();
            const std::vector<std::string> lines = whole.Transcript();
            ASSERT_EQ(lines.back(), "end");
            ASSERT_GE(whole.Points.size(), 3u) << "the story reads several files";

            for (const auto &point : whole.Points) {
                const TSaveGame save = TSaveGame::Decode(point.Bytes);
                save.CheckFolder(TScenarioFolder());
                TScriptedPlayer resumed;
                resumed.Drops = point.DropsLeft;
                resumed.Rewrites = 1;
                save.PutStory(resumed.StoryState);
                resumed.PlayStory(save.NextFile);
                const std::vector<std::string> tail(lines.begin() + std::ptrdiff_t(point.Lines),
                                                    lines.end());
                EXPECT_EQ(Lines(resumed.Transcript()), Lines(tail))
                    << "season " << season << ", wish " << wish << ", from " << save.NextFile;
            }
        }
    }
}

// The dice, the names and the flags carry over: each file tosses coins whose sides steer what is
// shown, and counts the files read so far.
TEST(SaveResumeDice, GoesOnWithTheSameDiceNamesAndCounts) {
    TScenarioDir dir;
    const std::string toss =
        "<ml_event><parmadd files 1 0>"
        "<parmset coin 0 2><parmeq coin 0>表</parmeq><parmeq coin 1>裏</parmeq>"
        "<parmset coin 0 2><parmeq coin 0>表</parmeq><parmeq coin 1>裏</parmeq>"
        "<parmset coin 0 2><parmeq coin 0>表</parmeq><parmeq coin 1>裏</parmeq>"
        "<you>と<me><flagif met>、また</flagif><parmge files 4>四つめ</parmge>"
        "</ml_event>";
    dir.Write("title.mle", "<ml_event><setyou>ユキ</setyou><setme>ハル</setme></ml_event>" + toss +
                               "<ml_event><flagset met></ml_event><fileread a.mle>");
    dir.Write("a.mle", toss + "<fileread b.mle>");
    dir.Write("b.mle", toss + "<fileread c.mle>");
    dir.Write("c.mle", toss + "<fileread d.mle>");
    dir.Write("d.mle", toss + "<fileread end>");
    for (std::uint32_t seed : {1u, 77u, 4000000000u}) {
        TSavingPlayer whole;
        whole.StoryState.Random.Seed(seed);
        whole.PlayStory();
        const std::vector<std::string> lines = whole.Transcript();
        ASSERT_EQ(lines.back(), "end");
        ASSERT_EQ(whole.Points.size(), 5u);
        for (const auto &point : whole.Points) {
            const TSaveGame save = TSaveGame::Decode(point.Bytes);
            TScriptedPlayer resumed;
            save.PutStory(resumed.StoryState);
            resumed.PlayStory(save.NextFile);
            const std::vector<std::string> tail(lines.begin() + std::ptrdiff_t(point.Lines),
                                                lines.end());
            EXPECT_EQ(Lines(resumed.Transcript()), Lines(tail))
                << "seed " << seed << ", from " << save.NextFile;
        }
    }
}

} // namespace
