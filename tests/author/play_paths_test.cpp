// What the walk of every path tells an author beyond its end: the letters as their pads drew them
// and filed as the game files them, the messages nobody sees, the faults the game would have shown
// in a box (which fail the path and the tool), and with --shots an index of every picture.

#include "QMBPlay.h"
#include "hostile_pictures.h"
#include "midi_files.h"
#include "run_command.h"
#include "scenario_dir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QXmlStreamReader>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

namespace {

// The letter paper and the message window's background, so only what a case leaves out is missing.
void WritePictures(const TScenarioDir &dir) {
    TBmp picture;
    picture.Width = 420;
    picture.Height = 60;
    for (const char *name : {"header.bmp", "footer.bmp", "mesback.bmp", "shuter01.bmp"})
        dir.WriteBytes(name, picture.Bytes());
}

// The value of a field that holds an array or object, as it stands in the line.
std::string Field(const std::string &line, const std::string &name) {
    const std::string mark = "\"" + name + "\":";
    const size_t at = line.find(mark);
    if (at == std::string::npos) return "(no " + name + ")";
    size_t end = at + mark.size();
    int depth = 0;
    bool quoted = false;
    for (; end < line.size(); ++end) {
        const char c = line[end];
        if (quoted) {
            if (c == '\\') ++end;
            else if (c == '"') quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            if (--depth == 0) break;
        } else if (depth == 0 && c == ',') {
            --end;
            break;
        }
    }
    return line.substr(at + mark.size(), end + 1 - at - mark.size());
}

// A letter's lines are those its pad drew, flush by flush; a second letter of a title the mailbox
// lists already is not filed, and the path lists the first, as the game's list does.
TEST(PlayPaths, EachPathListsItsLettersAsDrawnAndFiledAsTheGameFilesThem) {
    TScenarioDir dir;
    WritePictures(dir);
    dir.Write("title.mle",
              "<ml_event><meswinon>はじめ</ml_event>\n"
              "<ml_receive><title>便り</title>こんにちは。<br>お元気ですか。<readdone></ml_receive>\n"
              "<ml_receive><title>便り</title>二通目です。<readdone></ml_receive>\n"
              "<ml_send><title>返事</title>元気です。</ml_send><fileread end>");
    TQMBPlay play;
    const auto lines = play.AllPaths();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Field(lines[0], "letters"),
              R"([{"box":"mailbox","title":"便り","lines":["こんにちは。","お元気ですか。"]},)"
              R"({"box":"posted","title":"返事","lines":["元気です。"]}])");
    EXPECT_EQ(Field(lines[0], "received"), R"(["便り"])");
    EXPECT_EQ(play.Failed, 0);
}

// Text drawn while the message display is off: the player clicks through pages nobody sees. The
// walk lists each such message on its path; --pages marks each such page.
TEST(PlayPaths, PagesDrawnWhileTheDisplayIsOffAreMarkedHidden) {
    TScenarioDir dir;
    WritePictures(dir);
    dir.Write("title.mle", "<ml_event>見えない<pause>これも</ml_event>\n"
                           "<ml_event><meswinon>見える</ml_event>\n"
                           "<ml_event><meswinoff>また見えない</ml_event><fileread end>");
    TQMBPlay walk;
    const auto lines = walk.AllPaths();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Field(lines[0], "hidden"), R"(["見えない{pause}これも","また見えない"])");
    EXPECT_EQ(walk.Failed, 0) << "hidden text is the checker's warning, not a failed path";

    TQMBPlay pages;
    pages.Pages = true;
    std::vector<bool> hidden;
    std::string last;
    for (const std::string &line : pages.PlayOnce())
        if (line.rfind(R"({"type":"page")", 0) == 0) {
            hidden.push_back(line.find(R"("hidden":true)") != std::string::npos);
            last = Field(line, "lines");
        }
    // The display switched off leaves the page in view: the last message goes on on it, unseen.
    EXPECT_EQ(hidden, (std::vector<bool>{true, true, false, true}));
    EXPECT_EQ(last, R"(["見えるまた見えない"])");
}

// What the game would tell the player in a box is a fault of the scenario: the path fails, the
// summary counts and lists it, and the tool's exit status is 1, walking every path or one.
TEST(PlayPaths, ANoticeFailsThePathTheSummaryAndTheExitStatus) {
    struct Case {
        const char *what;
        std::string script;                                     // the event's body
        std::vector<std::pair<std::string, std::string>> files; // name, bytes
        const char *notice;                                     // how the notice begins
    };
    const Case cases[] = {
        {"a missing picture", "<picture gone.bmp>あ", {}, "gone.bmp がオープンできません"},
        {"a picture there in capitals",
         "<picture Sky.bmp>あ",
         {{"SKY.bmp", TBmp().Bytes()}},
         "sky.bmp がオープンできません (there is 'SKY.bmp', with other letters; names in scripts "
         "are read in small letters, so rename the file to 'sky.bmp')"},
        {"a tune that is no MIDI file",
         "<bgm song.mid>あ",
         {{"song.mid", "not a tune"}},
         "song.mid がオープンできません\\n'song.mid' is no MIDI file the game can play"},
        {"a missing tune", "<bgm none.mid>あ", {}, "none.mid がオープンできません\\n'none.mid' "},
        {"nothing wrong", "<bgm fine.mid><picture fine.bmp>あ",
         {{"fine.mid", MidiTune()}, {"fine.bmp", TBmp().Bytes()}}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TScenarioDir dir;
        WritePictures(dir);
        for (const auto &[name, bytes] : c.files)
            dir.WriteBytes(name, bytes);
        dir.Write("title.mle", "<ml_event><meswinon>" + c.script + "</ml_event><fileread end>");
        TQMBPlay walk;
        const auto lines = walk.AllPaths();
        ASSERT_EQ(lines.size(), 2u);
        const std::string summary = lines.back();
        EXPECT_NE(summary.find(R"("reached_end":1,)"), std::string::npos) << summary;
        const TCommandRun all = RunCommand(std::string(QMB_PLAY) + " --all-paths . 2>/dev/null");
        const TCommandRun once = RunCommand(std::string(QMB_PLAY) + " . 2>/dev/null");
        if (!c.notice) {
            EXPECT_EQ(walk.Failed, 0);
            EXPECT_EQ(Field(summary, "notices"), "[]");
            EXPECT_EQ(all.Status, 0) << all.Output;
            EXPECT_EQ(once.Status, 0) << once.Output;
            continue;
        }
        EXPECT_EQ(walk.Failed, 1);
        EXPECT_NE(summary.find(R"("failed":1,)"), std::string::npos) << summary;
        EXPECT_EQ(Field(summary, "notices").rfind(R"([{"choices":[],"notices":[")" +
                                                      std::string(c.notice),
                                                  0),
                  0u)
            << summary;
        EXPECT_EQ(Field(lines[0], "notices").rfind("[\"" + std::string(c.notice), 0), 0u)
            << lines[0];
        EXPECT_EQ(all.Status, 1) << all.Output;
        EXPECT_EQ(once.Status, 1) << once.Output;
        EXPECT_NE(once.Output.find(R"({"type":"end"})"), std::string::npos) << "the story went on";
    }
}

// The images of index.html, section by section, with the phrases taken between them.
std::map<std::string, std::vector<std::string>> IndexSections(const std::filesystem::path &index) {
    QFile file(QString::fromStdString(index.string()));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << index;
    QXmlStreamReader reader(&file);
    std::map<std::string, std::vector<std::string>> sections;
    std::string section;
    bool inChoice = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"section")
            section = reader.attributes().value("id").toString().toStdString();
        else if (reader.isStartElement() && reader.name() == u"img")
            sections[section].push_back(reader.attributes().value("src").toString().toStdString());
        else if (reader.isStartElement() && reader.name() == u"p")
            inChoice = reader.attributes().value("class") == u"choice";
        else if (reader.isCharacters() && inChoice)
            sections[section].push_back("choice " + reader.text().toString().toStdString());
        else if (reader.isEndElement())
            inChoice = false;
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return sections;
}

// --shots writes index.html beside the pictures: every path, the phrase taken where it was taken,
// each page and letter in order; every picture it names is there, and none is left out.
TEST(PlayPaths, ShotsWriteAnIndexOfEveryPathInOrder) {
    TScenarioDir shots, once; // for the pictures: made first, so that dir is the working directory
    TScenarioDir dir;
    WritePictures(dir);
    dir.Write("title.mle",
              "<ml_event><meswinon>はじめ<select a><item 1>海へ</item><item 2>山へ</item>"
              "</select>おわり</ml_event>\n"
              "<ml_receive><title>便り</title>こんにちは<readdone></ml_receive><fileread end>");
    TQMBPlay walk;
    walk.ShotsDir = shots.Path.string();
    const auto lines = walk.AllPaths();
    ASSERT_EQ(lines.size(), 3u) << testing::PrintToString(lines);
    const auto sections = IndexSections(shots.Path / "index.html");
    EXPECT_FALSE(std::filesystem::exists(shots.Path / "index.html.part"));
    std::set<std::string> named;
    for (const auto &[id, items] : sections)
        for (const std::string &item : items)
            if (item.rfind("choice ", 0) != 0) {
                named.insert(item);
                EXPECT_TRUE(std::filesystem::is_regular_file(shots.Path / item)) << item;
            }
    std::set<std::string> written;
    for (const auto &entry : std::filesystem::directory_iterator(shots.Path))
        if (entry.path().extension() == ".png") written.insert(entry.path().filename().string());
    EXPECT_EQ(named, written);
    const std::map<std::string, std::vector<std::string>> expected = {
        {"p0001",
         {"p0001-0001-page.png", "choice → 海へ (1)", "p0001-0002-page.png",
          "p0001-0003-letter.png"}},
        {"p0002",
         {"p0002-0001-page.png", "choice → 山へ (2)", "p0002-0002-page.png",
          "p0002-0003-letter.png"}},
    };
    EXPECT_EQ(sections, expected);

    // One run: one section, its pictures in the order of the transcript's.
    TQMBPlay play;
    play.ShotsDir = once.Path.string();
    play.Choices = {2};
    std::vector<std::string> shot;
    for (const std::string &line : play.PlayOnce())
        if (const size_t at = line.find(R"("shot":")"); at != std::string::npos)
            shot.push_back(line.substr(at + 8, line.find('"', at + 8) - at - 8));
    auto single = IndexSections(once.Path / "index.html");
    ASSERT_EQ(single.size(), 1u);
    std::vector<std::string> pictures = single["run"];
    pictures.erase(std::remove_if(pictures.begin(), pictures.end(),
                                  [](const std::string &item) {
                                      return item.rfind("choice ", 0) == 0;
                                  }),
                   pictures.end());
    EXPECT_EQ(pictures, shot);
    EXPECT_EQ(shot.size(), 3u);
}

} // namespace
