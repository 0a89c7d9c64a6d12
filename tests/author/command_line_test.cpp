// The tools' command lines, as an author types them: a folder named like an option is read after
// "--", and only then.

#include "run_command.h"
#include "scenario_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(CommandLine, AFolderNamedLikeAnOptionIsReadAfterTheDoubleDash) {
    TScenarioDir dir; // the working directory, which holds the folder "-story"
    std::filesystem::create_directory(dir.Path / "-story");
    // A mistake at a known line: the tool that read the folder names it.
    dir.WriteBytes("-story/title.mle", "<ml_event>\n<parmset a 1 x>\n</ml_event><fileread end>");
    struct Case {
        std::string command;
        int status;
        const char *output; // found in what the tool prints; "" for nothing asked
    };
    const std::string lint = QMB_LINT, play = QMB_PLAY;
    const Case cases[] = {
        {lint + " -- -story", 2, "title.mle:2:"},
        {lint + " --json -- -story", 2, R"("line":2)"},
        {play + " -- -story", 1, "title.mle:2: parmset"},
        {play + " --all-paths -- -story", 1, "title.mle:2: parmset"},
        {play + " --max-files 5 -- -story", 1, "title.mle:2: parmset"},
        // Without "--" the name is an option no tool knows; after it, no option is taken.
        {lint + " -story", 64, ""},
        {play + " -story", 64, ""},
        {lint + " -- -story --json", 64, ""},
        {play + " -- -story --all-paths", 64, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        const TCommandRun run = RunCommand(c.command + " 2>/dev/null");
        EXPECT_EQ(run.Status, c.status) << run.Output;
        EXPECT_NE(run.Output.find(c.output), std::string::npos) << run.Output;
    }
}

} // namespace
