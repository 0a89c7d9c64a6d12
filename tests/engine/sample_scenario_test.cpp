// The bundled sample scenario plays from its title to its end along every path of its choices,
// and every picture it names is there.

#include "play.h"
#include "scenario_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class SampleScenario : public testing::Test {
protected:
    const TInFolder InScenario{LUNALETTA_SCENARIO_DIR};
};

TEST_F(SampleScenario, PlaysToTheEndOnEveryPath) {
    for (int season = 1; season <= 3; ++season) {
        for (int wish = 1; wish <= 2; ++wish) {
            TScriptedPlayer player;
            player.Drops = {season, wish, season, wish}; // the second pair after one rewrite
            player.Rewrites = 1;
            player.PlayStory();
            const auto lines = player.Transcript();
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back(), "end") << "season " << season << ", wish " << wish;
            EXPECT_TRUE(player.Drops.empty()); // both choices were offered in both attempts

            for (const std::string &line : lines) {
                for (const char *prefix : {"picture ", "writeing paper ", "postletter paper ",
                                           "writeing sheet ", "postletter sheet "}) {
                    if (line.rfind(prefix, 0) == 0) {
                        const std::string file = line.substr(std::string(prefix).size());
                        EXPECT_TRUE(std::filesystem::exists(file)) << file;
                    }
                }
                EXPECT_EQ(line.find("がオープンできません"), std::string::npos) << line;
            }
        }
    }
}

} // namespace
