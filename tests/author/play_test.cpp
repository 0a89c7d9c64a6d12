// The play-tester: every path of the sample reaches its end, an error behind a choice is reported
// with the choices that lead to it, a transcript repeats itself, and repeated states are merged.

#include "QMBPlay.h"
#include "hostile_pictures.h"
#include "scenario_dir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Each case that runs in the bundled story's folder holds a TInFolder for it.
class Play : public testing::Test {};

TEST_F(Play, WalksEveryPathOfTheSampleToItsEnd) {
    const TInFolder inScenario(LUNALETTA_SCENARIO_DIR);
    TQMBPlay play;
    const auto lines = play.AllPaths();
    ASSERT_EQ(lines.size(), 7u);
    const char *choices[] = {"[1,1]", "[1,2]", "[2,1]", "[2,2]", "[3,1]", "[3,2]"};
    for (size_t path = 0; path < 6; ++path)
        EXPECT_EQ(lines[path].rfind(std::string(R"({"type":"path","choices":)") + choices[path] +
                                        R"(,"end":true,"taken":[)",
                                    0),
                  0u)
            << lines[path];
    EXPECT_EQ(lines.back(), R"({"type":"summary","paths":6,"reached_end":6,"failed":0,"merged":0,)"
                            R"("engine_runs":6,"path_limit_reached":false,"bound_reached":false,)"
                            R"("errors":[],"notices":[],)"
                            R"("unreached_files":[],"unreached_sections":[]})");
}

// Each path names the phrases it took and ends with what it did: the flags and parameters at
// its end, the titles of the letters received and sent, and the album's entries.
TEST_F(Play, EachPathTellsItsPhrasesParametersLettersAndAlbum) {
    TScenarioDir dir;
    dir.Write("title.mle",
              "<ml_event><select a><item 1>海へ行く</item><item 2>山へ行く</item></select>"
              "<parmeq a 2><flagset climbed><album sky.bmp mountain></parmeq></ml_event>\n"
              "<ml_receive><title>山の便り</title>あ<readdone></ml_receive>\n"
              "<ml_send><title>返事</title>い</ml_send><fileread end>");
    TQMBPlay play;
    const auto lines = play.AllPaths();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], R"({"type":"path","choices":[1],"end":false,)"
                        R"("error":"title.mle:2: header.bmp: the picture can't be loaded",)"
                        R"("taken":[{"value":1,"text":"海へ行く"}],"parameters":{"a":1},)"
                        R"("received":[],"sent":[],"album":[],"letters":[],"hidden":[],)"
                        R"("notices":[]})");
    EXPECT_EQ(lines[1].rfind(R"({"type":"path","choices":[2],"end":false,)", 0), 0u);
    EXPECT_NE(lines[1].find(R"("taken":[{"value":2,"text":"山へ行く"}],)"
                            R"("parameters":{"a":2,"climbed":1},"received":[],"sent":[],)"
                            R"("album":[{"file":"sky.bmp","title":"mountain"}],)"),
              std::string::npos)
        << lines[1];
}

// --shots: one decodable picture for each page and each filed letter of a path, named in its line,
// the page as large as the message window and the letter as wide as its paper.
TEST_F(Play, WritesAPictureOfEachPageAndEachLetter) {
    TScenarioDir shots;
    const TInFolder inScenario(LUNALETTA_SCENARIO_DIR);
    TQMBPlay play;
    play.ShotsDir = shots.Path.string();
    play.Choices = {3, 2};
    const auto lines = play.PlayOnce();
    size_t pages = 0, letters = 0, filed = 0;
    for (const std::string &line : lines) {
        filed += line.rfind(R"({"type":"letter")", 0) == 0 &&
                 line.rfind(R"({"type":"letter shot")", 0) != 0;
        const size_t at = line.find(R"("shot":")");
        if (at == std::string::npos) continue;
        const std::string name = line.substr(at + 8, line.find('"', at + 8) - at - 8);
        SCOPED_TRACE(name);
        QImage picture;
        ASSERT_TRUE(picture.load(QString::fromStdString((shots.Path / name).string()), "PNG"));
        if (line.rfind(R"({"type":"page")", 0) == 0) {
            ++pages;
            EXPECT_EQ(picture.size(), QSize(585, 137));
        } else {
            ++letters;
            EXPECT_EQ(picture.width(), 420);
            EXPECT_GT(picture.height(), 300);
        }
    }
    EXPECT_GT(pages, 10u);
    EXPECT_EQ(letters, filed);
    EXPECT_EQ(letters, 3u);
    EXPECT_EQ(size_t(std::distance(std::filesystem::directory_iterator(shots.Path),
                                   std::filesystem::directory_iterator())),
              pages + letters + 1); // and index.html
}

// The walk prints path lines alone, so --pages changes none of them; with --shots each path's
// pictures are written all the same, under the name its line gives.
TEST_F(Play, AllPathsWritesEachPathsPicturesOnlyWithShots) {
    TScenarioDir shots;
    TScenarioDir dir; // the working directory
    dir.Write("title.mle", "<ml_event>はじめ<pause><select a><item 1>一</item><item 2>二</item>"
                           "</select>おわり</ml_event><fileread end>");
    TQMBPlay plain;
    const auto expected = plain.AllPaths();
    ASSERT_EQ(expected.size(), 3u);
    TQMBPlay paged;
    paged.Pages = true;
    EXPECT_EQ(paged.AllPaths(), expected);

    TQMBPlay shot;
    shot.Pages = true;
    shot.ShotsDir = shots.Path.string();
    const auto lines = shot.AllPaths();
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t path = 0; path + 1 < lines.size(); ++path) {
        const size_t at = lines[path].find(R"("shots":")");
        ASSERT_NE(at, std::string::npos) << lines[path];
        const std::string name = lines[path].substr(at + 9, lines[path].find('"', at + 9) - at - 9);
        size_t pictures = 0;
        for (const auto &entry : std::filesystem::directory_iterator(shots.Path))
            pictures += entry.path().filename().string().rfind(name + "-", 0) == 0;
        EXPECT_GE(pictures, 2u) << name; // the page before the pause and the one after
    }
}

// Coverage: how many paths ran each section and each conditional area, and file:line of those
// that no path runs: here the branch of a value no phrase gives.
TEST_F(Play, CoverageNamesTheBranchNoPathTakesAtItsLine) {
    TScenarioDir dir;
    dir.Write("title.mle", "<ml_event>\n"
                           "<select a><item 1>一</item><item 2>二</item></select>\n"
                           "<parmeq a 1>いち</parmeq>\n"
                           "<parmeq a 3>\n"
                           "  <flagif never>さん</flagif>\n"
                           "</parmeq>\n"
                           "<flagunless never>いつも</flagunless>\n"
                           "</ml_event><fileread end>");
    TQMBPlay play;
    play.Coverage = true;
    const auto lines = play.AllPaths();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(
        lines.back(),
        R"({"type":"coverage","sections":[{"file":"title.mle","line":1,"kind":"ml_event","paths":2}],)"
        R"("areas":[{"file":"title.mle","line":3,"kind":"parmeq","paths":1},)"
        R"({"file":"title.mle","line":4,"kind":"parmeq","paths":0},)"
        R"({"file":"title.mle","line":5,"kind":"flagif","paths":0},)"
        R"({"file":"title.mle","line":7,"kind":"flagunless","paths":2}],)"
        R"("never_run":["title.mle:4","title.mle:5"]})");
}

TEST_F(Play, ReportsAnErrorBehindTheThirdChoiceWithItsChoicesFileAndLine) {
    TScenarioDir dir;
    dir.Write("title.mle",
              "<ml_event>\n"
              "<select a><item 1>一</item><item 2>二</item></select>\n"
              "<select b><item 1>一</item><item 2>二</item></select>\n"
              "<parmeq a 2><parmeq b 1>\n"
              "<select c><item 1>一</item><item 2>二</item><item 3>三</item></select>\n"
              "<parmeq c 3>\n"
              "  <parmset d 1 x>\n"
              "</parmeq></parmeq></parmeq>\n"
              "</ml_event><fileread end.mle>");
    dir.Write("end.mle", "<fileread end>");
    dir.Write("never.mle", "<ml_send>a</ml_send><fileread end>");
    TQMBPlay play;
    const auto lines = play.AllPaths();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[4].rfind(R"({"type":"path","choices":[2,1,3],"end":false,)"
                             R"("error":"title.mle:7: parmset: 'x' is not a number","taken":[)",
                             0),
              0u);
    EXPECT_EQ(lines.back(),
              R"({"type":"summary","paths":6,"reached_end":5,"failed":1,"merged":0,"engine_runs":6,)"
              R"("path_limit_reached":false,"bound_reached":false,"errors":[{"choices":[2,1,3],)"
              R"("message":"title.mle:7: parmset: 'x' is not a number"}],"notices":[],)"
              R"("unreached_files":["never.mle"],"unreached_sections":[]})");
}

TEST_F(Play, MergesChoicesMetAgainInTheSameStateAndStopsAtTheLimit) {
    TScenarioDir dir;
    std::string script = "<ml_event>";
    for (int choice = 0; choice < 4; ++choice)
        script += "<select c><item 1>一</item><item 2>二</item></select>"
                  "<parmeq c 1>あ</parmeq><parmeq c 2>い</parmeq><parmset c 0 0>";
    dir.Write("title.mle", script + "</ml_event><fileread end>");
    TQMBPlay play;
    play.AllPaths();
    EXPECT_EQ(play.Paths, 2); // the second phrase of each choice leads where the first did
    EXPECT_EQ(play.Merged, 3);
    // One run for each path walked and each merged: a run goes on past a new choice with its
    // first phrase and leaves the others for later runs.
    EXPECT_EQ(play.EngineRuns, 2 + 3);

    TQMBPlay limited;
    limited.MaxPaths = 1;
    EXPECT_NE(limited.AllPaths().back().find(R"("path_limit_reached":true)"), std::string::npos);
}

// A picture cut in its pixels is one the game can't load: the play-tester gives the game's box,
// and the story goes on.
TEST_F(Play, GivesTheBoxOfTheGameForAPictureCutShort) {
    TScenarioDir dir;
    TBmp picture;
    picture.Width = picture.Height = 16;
    const std::string bytes = picture.Bytes();
    dir.WriteBytes("whole.bmp", bytes);
    dir.WriteBytes("cut.bmp", bytes.substr(0, bytes.size() / 2));
    dir.Write("title.mle", "<ml_event><picture whole.bmp><picture cut.bmp>あ</ml_event>"
                           "<fileread end>");
    TQMBPlay play;
    const auto lines = play.PlayOnce();
    const auto has = [&](const std::string &text) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string &line) {
            return line.find(text) != std::string::npos;
        });
    };
    EXPECT_TRUE(has(R"({"type":"picture","file":"whole.bmp"})"));
    EXPECT_TRUE(has(R"("notice":"cut.bmp がオープンできません")"));
    EXPECT_EQ(lines.back(), R"({"type":"end"})");
}

TEST_F(Play, RepeatsTheTranscriptOfTheSampleWithAFixedSeedAndChoices) {
    const TInFolder inScenario(LUNALETTA_SCENARIO_DIR);
    TQMBPlay play;
    play.Choices = {3, 2, 3, 2}; // the second pair after the rewrite
    play.Rewrites = 1;
    play.Seed = 42;
    const auto first = play.PlayOnce();
    EXPECT_EQ(play.PlayOnce(), first);
    EXPECT_EQ(first.back(), R"({"type":"end"})");
    EXPECT_EQ(first[first.size() - 2],
              R"({"type":"parameters","values":{"friendship":2,"season":3,"wish":2,"photo":1}})");
    const auto taken = std::count(first.begin(), first.end(), R"({"type":"take","value":3})");
    EXPECT_EQ(taken, 2);
}

// A story that never ends ends its walk at a bound, with an error naming the file the walk was
// in, in both modes; every line reaches the output as it is made, none is held back.
TEST_F(Play, EndsAWalkThatNeverEndsAtItsBound) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> files;
        std::uint64_t maxShown;
        int maxFiles;
        const char *error; // how the last message starts
        bool allPaths;     // the walk of all paths too; a choice met again merges instead
    };
    const Case cases[] = {
        {{{"title.mle", "<ml_event>\nまた\n</ml_event>"}},
         50,
         10000,
         "title.mle:1: the walk has shown or waited for 50 things on this path without reaching "
         "the end (--max-shown)",
         true},
        {{{"title.mle", "<ml_event>あ</ml_event><fileread next.mle>"},
          {"next.mle", "<ml_event>い</ml_event><fileread title.mle>"}},
         100000,
         30,
         "title.mle: the walk has read 30 script files on this path without reaching the end "
         "(--max-files)",
         true},
        {{{"title.mle", "<ml_event><select a><item 1>一</item><item 2>二</item></select>"
                        "</ml_event>"}},
         200,
         10000,
         "title.mle:1: the walk has shown or waited for 200 things",
         false},
    };
    for (const Case &c : cases) {
        TScenarioDir dir;
        for (const auto &[name, text] : c.files)
            dir.Write(name, text);
        for (const bool allPaths : {false, c.allPaths}) {
            SCOPED_TRACE(c.files.front().second + (allPaths ? " (all paths)" : ""));
            TQMBPlay play;
            play.MaxShown = c.maxShown;
            play.MaxFiles = c.maxFiles;
            std::vector<std::string> written;
            play.Output = [&](const std::string &line) { written.push_back(line); };
            const auto kept = allPaths ? play.AllPaths() : play.PlayOnce();
            EXPECT_TRUE(kept.empty());
            ASSERT_FALSE(written.empty());
            EXPECT_EQ(written.back(), play.LastLine);
            const std::string expected = std::string("\"message\":\"") + c.error;
            if (allPaths) {
                EXPECT_EQ(play.Ended, 0);
                EXPECT_EQ(play.Paths, 1);
                EXPECT_NE(written.back().find("\"errors\":[{\"choices\":[]"), std::string::npos);
                EXPECT_NE(written.back().find(c.error), std::string::npos) << written.back();
            } else {
                EXPECT_EQ(written.back().rfind("{\"type\":\"error\"", 0), 0u);
                EXPECT_NE(written.back().find(expected), std::string::npos) << written.back();
                // The transcript of what was shown comes before the error, the parameters last.
                EXPECT_GT(written.size(), 3u);
                EXPECT_EQ(written[written.size() - 2].rfind("{\"type\":\"parameters\"", 0), 0u);
            }
        }
    }
}

// The sample with its end taken out goes round for ever: with the bounds as given, the tool
// still ends, with the error and exit status 1, in both modes.
TEST_F(Play, EndsTheSampleWithoutItsEndAtTheDefaultBounds) {
    TScenarioDir dir;
    for (const auto &entry : std::filesystem::directory_iterator(LUNALETTA_SCENARIO_DIR))
        std::filesystem::copy_file(entry.path(), dir.Path / entry.path().filename());
    std::ifstream in(dir.Path / "ending.mle", std::ios::binary);
    std::string ending((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t end = ending.find("<fileread end>");
    ASSERT_NE(end, std::string::npos);
    dir.WriteBytes("ending.mle", ending.erase(end, std::string("<fileread end>").size()));
    TQMBPlay once;
    once.Output = [](const std::string &) {};
    once.PlayOnce();
    EXPECT_NE(once.LastLine.find("(--max-shown); the story may never end"), std::string::npos)
        << once.LastLine;
    // The walk stops at the first path that reaches a bound.
    TQMBPlay all;
    all.Output = [](const std::string &) {};
    all.AllPaths();
    EXPECT_EQ(all.Ended, 0);
    EXPECT_EQ(all.Paths, 1);
    EXPECT_NE(all.LastLine.find(R"("bound_reached":true)"), std::string::npos) << all.LastLine;
}

} // namespace
