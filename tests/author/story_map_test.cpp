// The story's map that qmb-play --map draws: every file and section of the bundled story on a
// picture that renders, what no path runs marked at its place, and an error met on the way at the
// section where the run stopped.

#include "QMBLint.h"
#include "QMBPlay.h"
#include "hostile_pictures.h"
#include "run_command.h"
#include "scenario_dir.h"
#include "story_map.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QXmlStreamReader>

#include <filesystem>
#include <sstream>

namespace {

void WritePictures(const TScenarioDir &dir) {
    TBmp picture;
    picture.Width = 420;
    picture.Height = 60;
    for (const char *name : {"header.bmp", "footer.bmp", "mesback.bmp", "shuter01.bmp"})
        dir.WriteBytes(name, picture.Bytes());
}

// The map of the story in the working directory, as dot source.
std::string MapOfWalk() {
    TStoryMap map;
    TQMBPlay play;
    play.Map = &map;
    play.AllPaths();
    return map.Dot();
}

// The statement that draws the node, or nothing.
std::string NodeLine(const std::string &dot, const std::string &node) {
    std::istringstream lines(dot);
    for (std::string line; std::getline(lines, line);)
        if (line.find("\"" + node + "\" [") != std::string::npos) return line;
    return {};
}

std::string Shell(const std::filesystem::path &path) { return "'" + path.string() + "'"; }

TEST(StoryMap, TheBundledStorysMapNamesEveryFileAndSectionAndRenders) {
    const TScenarioDir scratch; // for the map; the walk runs in the bundled story's folder
    const std::filesystem::path svg = scratch.Path / "story.svg";
    const TCommandRun run = RunCommand(std::string(QMB_PLAY) + " --map " + Shell(svg) + " " +
                                       Shell(LUNALETTA_SCENARIO_DIR) + " 2>&1");
    ASSERT_EQ(run.Status, 0) << run.Output;

    QFile file(QString::fromStdString(svg.string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&file);
    QString text;
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::Characters) text += reader.text().toString() + "\n";
    ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();

    TQMBLint lint(LUNALETTA_SCENARIO_DIR);
    lint.Check();
    ASSERT_GE(lint.ScriptFiles.size(), 4u);
    for (const std::string &name : lint.ScriptFiles)
        EXPECT_TRUE(text.contains(QString::fromStdString(name))) << name;
    ASSERT_GE(lint.Sections.size(), 7u);
    for (const TQMBLint::TSection &section : lint.Sections)
        EXPECT_TRUE(text.contains(
            QString::fromStdString(section.File + ":" + std::to_string(section.Line))))
            << section.File << ":" << section.Line;
    // Every path of the bundled story runs every section: nothing is marked.
    EXPECT_FALSE(text.contains("no path")) << text.toStdString();

    const TCommandRun rendered =
        RunCommand("rsvg-convert " + Shell(svg) + " -o " + Shell(scratch.Path / "story.png"));
    EXPECT_EQ(rendered.Status, 0) << rendered.Output;
    EXPECT_GT(std::filesystem::file_size(scratch.Path / "story.png"), 1000u);
}

// Each way a story can hold what no path runs is marked on the node it belongs to, and only there.
TEST(StoryMap, WhatNoPathRunsIsMarkedAtItsPlace) {
    struct Case {
        const char *what;
        const char *script;
        const char *marked; // node
        const char *mark;
        const char *clean; // a node that runs
    };
    const Case cases[] = {
        {"an area whose flag nothing sets",
         "<ml_event>はじめ<clickwait>\n<flagif never>\nこない<clickwait>\n</flagif>\n</ml_event>\n"
         "<fileread end>",
         "s:title.mle:1", "&lt;flagif&gt; at line 2: no path runs it", "start"},
        {"an area no phrase leads to",
         "<ml_event><select pick><item 1>北へ</item><item 2>南へ</item></select>\n"
         "<parmeq pick 3>\nどこへも<clickwait>\n</parmeq>\n</ml_event>\n<fileread end>",
         "s:title.mle:1", "&lt;parmeq&gt; at line 2: no path runs it", "start"},
        {"an area whose flag every path sets",
         "<ml_event>はじめ<clickwait><flagset met></ml_event>\n"
         "<ml_event>\n<flagunless met>\nこない<clickwait></flagunless>\n</ml_event>\n"
         "<fileread end>",
         "s:title.mle:2", "&lt;flagunless&gt; at line 3: no path runs it", "s:title.mle:1"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        TScenarioDir dir;
        WritePictures(dir);
        dir.Write("title.mle", test.script);
        const std::string dot = MapOfWalk();
        EXPECT_NE(NodeLine(dot, test.marked).find(test.mark), std::string::npos) << dot;
        EXPECT_EQ(NodeLine(dot, test.clean).find("no path"), std::string::npos) << dot;
    }
}

// A file only a never-taken branch reads is drawn, marked as read by no path, with its sections.
TEST(StoryMap, AFileOnlyANeverTakenBranchReadsIsMarked) {
    TScenarioDir dir;
    WritePictures(dir);
    dir.Write("title.mle", "<ml_event>はじめ<clickwait>\n<flagif never><fileread side.mle></flagif>"
                           "\n</ml_event>\n<fileread end>");
    dir.Write("side.mle", "<ml_event>\nわき道<clickwait>\n</ml_event>\n<fileread end>");
    const std::string dot = MapOfWalk();
    EXPECT_NE(NodeLine(dot, "f:side.mle").find("no path reads it"), std::string::npos) << dot;
    const std::string section = NodeLine(dot, "s:side.mle:1");
    EXPECT_NE(section.find("わき道"), std::string::npos) << dot;
    EXPECT_NE(section.find("no path runs it"), std::string::npos) << dot;
    // The way the text has, drawn though no run took it.
    EXPECT_NE(dot.find("\"s:title.mle:1\" -> \"f:side.mle\" [style=dashed"), std::string::npos)
        << dot;
}

// The error stands on the section the run stopped in, the phrase that led there on the way in.
TEST(StoryMap, AnErrorMetOnTheWayIsOnTheSectionWhereItHappened) {
    TScenarioDir dir;
    WritePictures(dir);
    dir.Write("title.mle",
              "<ml_event><select pick><item 1>家へ</item><item 2>森へ</item></select></ml_event>\n"
              "<ml_event><parmeq pick 2><parmset n 1O 0></parmeq>おわり<clickwait>"
              "</ml_event>\n<fileread end>");
    const std::string dot = MapOfWalk();
    const std::string failed = NodeLine(dot, "s:title.mle:2");
    // The walk's own error, besides what the checker finds at that line.
    EXPECT_NE(failed.find("\"#c00000\">error: "), std::string::npos) << dot;
    EXPECT_NE(failed.find("'1o' is not a number"), std::string::npos) << dot;
    EXPECT_NE(failed.find("color=\"#c00000\""), std::string::npos) << dot;
    EXPECT_EQ(NodeLine(dot, "s:title.mle:1").find("error"), std::string::npos) << dot;
    // Both phrases are edges out of the choice; only the one that did not fail reaches the end.
    EXPECT_NE(dot.find("\"c:title.mle:1:1\" -> \"s:title.mle:2\" [penwidth=3, tooltip=\"1 runs\", "
                       "label=\"森へ\"]"),
              std::string::npos)
        << dot;
    EXPECT_NE(dot.find("label=\"家へ\"]"), std::string::npos) << dot;
    EXPECT_NE(dot.find("\"s:title.mle:2\" -> \"end\" [penwidth=3, tooltip=\"1 runs\"]"),
              std::string::npos)
        << dot;
}

TEST(StoryMap, WritesDotWithoutTheProgramAndTellsWhenSvgNeedsIt) {
    TScenarioDir dir;
    WritePictures(dir);
    dir.Write("title.mle", "<ml_event>はじめ<clickwait></ml_event>\n<fileread end>");
    const std::string play = std::string("PATH=/nonexistent ") + QMB_PLAY + " --map ";
    const TCommandRun dot = RunCommand(play + Shell(dir.Path / "map.dot") + " . 2>&1");
    EXPECT_EQ(dot.Status, 0) << dot.Output;
    QFile file(QString::fromStdString((dir.Path / "map.dot").string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("digraph story {"));

    const TCommandRun svg = RunCommand(play + Shell(dir.Path / "map.svg") + " . 2>&1");
    EXPECT_EQ(svg.Status, 73);
    EXPECT_NE(svg.Output.find("graphviz"), std::string::npos) << svg.Output;
    EXPECT_FALSE(std::filesystem::exists(dir.Path / "map.svg"));

    const TCommandRun other = RunCommand(play + Shell(dir.Path / "map.png") + " . 2>&1");
    EXPECT_EQ(other.Status, 73);
    EXPECT_NE(other.Output.find("FILE.svg or FILE.dot"), std::string::npos) << other.Output;
}

} // namespace
