// qmb-play --resume: a save sent with a bug report plays on as the game would have, from the scene
// the player saw and with what they had filed, and a save that can't be used is refused with why.

#include "QMBPlay.h"
#include "QMBSave.h"
#include "euc.h"
#include "hostile_pictures.h"
#include "run_command.h"
#include "savefile.h"
#include "scenario_dir.h"
#include "scripted_player.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <map>
#include <optional>
#include <sstream>

namespace {

TCommandRun Play(const std::string &arguments) {
    return RunCommand(std::string(QMB_PLAY) + " " + arguments + " 2>&1");
}

std::vector<std::string> SplitLines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Keeps the save the game would write as the chain starts each file: the record's snapshot.
class TSavingPlayer : public TScriptedPlayer {
public:
    std::map<std::string, TSaveGame> Saves;
    void ChainFileStarting(const std::string &file) override { Saves[file] = Run.Snapshot(file); }
};

TEST(PlayResume, PlaysOnFromASaveAsTheWholeRunDid) {
    const auto previous = std::filesystem::current_path();
    {
        TScenarioDir dir;
        // Kana of the A4 row: "表" and "裏" alone in a file make EUC-JP bytes that are also valid
        // UTF-8, which the game would tell the player of, and which fails a run.
        const std::string toss = "<ml_event><parmset coin 0 2><parmeq coin 0>おもて</parmeq>"
                                 "<parmeq coin 1>うら</parmeq><you></ml_event>";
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
        const std::vector<std::string> wholeLines = SplitLines(whole.Output);
        for (const char *file : {"a.mle", "b.mle"}) {
            SCOPED_TRACE(file);
            const std::string save = (dir.Path / (std::string(file) + ".save")).string();
            TSaveFile::Write(save, player.Saves.at(file).Encode());
            // The save's dice count, not the seed given.
            const TCommandRun resumed = Play(folder + " --seed 5 --resume '" + save + "'");
            EXPECT_EQ(resumed.Status, 0) << resumed.Output;
            // The resume and the scene it draws (no picture, no display, the mail pages hidden),
            // then what the whole run did from that file on.
            const std::vector<std::string> lines = SplitLines(resumed.Output);
            ASSERT_GT(lines.size(), 2u);
            EXPECT_EQ(lines[0], std::string(R"({"type":"resume","file":")") + file +
                                    R"(","received":[],"sent":[],"album":[]})");
            EXPECT_EQ(lines[1], R"({"type":"mail pages","shown":false})");
            const std::vector<std::string> tail(lines.begin() + 2, lines.end());
            ASSERT_LT(tail.size(), wholeLines.size());
            EXPECT_EQ(std::vector<std::string>(wholeLines.end() - std::ptrdiff_t(tail.size()),
                                               wholeLines.end()),
                      tail);
        }

        TSaveGame gone;
        gone.NextFile = "gone.mle";
        TSaveFile::Write((dir.Path / "gone.save").string(), gone.Encode());
        TSaveFile::Write((dir.Path / "cut.save").string(), gone.Encode().substr(0, 20));
        const TCommandRun refused =
            Play(folder + " --resume '" + (dir.Path / "gone.save").string() + "'");
        EXPECT_EQ(refused.Status, 65);
        EXPECT_NE(refused.Output.find("the script file 'gone.mle' to go on with can't be read"),
                  std::string::npos)
            << refused.Output;
        const TCommandRun cut =
            Play(folder + " --resume '" + (dir.Path / "cut.save").string() + "'");
        EXPECT_EQ(cut.Status, 65);
        // The checksum over what follows the head sees the cut before any field is read.
        EXPECT_NE(cut.Output.find("the save is damaged: its checksum does not match"),
                  std::string::npos)
            << cut.Output;
    }
    std::filesystem::current_path(previous);
}

// A solid picture as large as the screen, or the message window's background.
void WritePicture(const TScenarioDir &dir, const std::string &name, QColor colour,
                  QSize size = {632, 401}) {
    TBmp picture;
    picture.Width = size.width();
    picture.Height = size.height();
    picture.Colour = colour;
    dir.WriteBytes(name, picture.Bytes());
}

const QColor Violet{0xC0, 0x20, 0xF0}, Green{0x20, 0xC0, 0x0F}, Grey{0x80, 0x80, 0x80};

// A pixel as "#rrggbb", so that a wrong one reads as a colour.
std::string Colour(const QImage &picture, int x, int y) {
    return QColor(picture.pixel(x, y)).name().toStdString();
}

TScene SceneOf(const std::string &picture, const std::string &background, bool show) {
    TScene scene;
    scene.Picture = picture;
    scene.MessageBackground = background;
    scene.MessageShow = show;
    return scene;
}

// One run of the play-tester with --shots into its own folder: the lines, and its pages in order:
// their lines of text as the page line gives them, and their pictures.
struct TShotRun {
    std::vector<std::string> Lines;
    std::vector<std::string> PageTexts;
    std::vector<QImage> Pages;
};

TShotRun ShotRun(TQMBPlay &play, const std::filesystem::path &folder) {
    std::filesystem::create_directories(folder);
    play.ShotsDir = folder.string();
    TShotRun run;
    run.Lines = play.PlayOnce();
    for (const std::string &line : run.Lines) {
        if (line.rfind(R"({"type":"page")", 0) != 0) continue;
        const size_t at = line.find(R"("shot":")");
        run.PageTexts.push_back(line.substr(0, at));
        if (at == std::string::npos) {
            run.Pages.emplace_back();
            continue;
        }
        const std::string name = line.substr(at + 8, line.find('"', at + 8) - at - 8);
        run.Pages.emplace_back(QString::fromStdString((folder / name).string()), "PNG");
    }
    return run;
}

// A file that only shows text, resumed from a save whose scene has a picture: its first page
// shows that scene, as the uninterrupted run's page did, not a blank screen. The view's background
// is made from the picture on the screen when the display came on, not from the one shown since.
TEST(PlayResume, PagesStartFromTheSavedScene) {
    struct Case {
        const char *what;
        const char *scene; // what title.mle does before the chain reaches go.mle
        bool window;       // the message window, as the game starts, or the main view
        TScene saved;
        const char *replayed; // the transcript between the resume line and go.mle's section
        QSize page;
        QColor corner;                   // at the top left of the page
        std::optional<QColor> underView; // the view's background inside its frame
    };
    const Case cases[] = {
        {"the display on over violet, green shown since",
         "<picture violet.bmp><meswinon><picture green.bmp>",
         false,
         SceneOf("green.bmp", "violet.bmp", true),
         R"({"type":"picture","file":"violet.bmp"})"
         "\n"
         R"({"type":"message display","on":true})"
         "\n"
         R"({"type":"picture","file":"green.bmp"})"
         "\n"
         R"({"type":"mail pages","shown":false})",
         {632, 401},
         Green,
         QColor(0, 0, Violet.blue())},
        {"the same in the message window",
         "<picture violet.bmp><meswinon><picture green.bmp>",
         true,
         SceneOf("green.bmp", "violet.bmp", true),
         R"({"type":"picture","file":"violet.bmp"})"
         "\n"
         R"({"type":"message display","on":true})"
         "\n"
         R"({"type":"picture","file":"green.bmp"})"
         "\n"
         R"({"type":"mail pages","shown":false})",
         {585, 137},
         Grey,
         std::nullopt},
        {"the display on over the blank screen, green shown since",
         "<meswinon><picture green.bmp>",
         false,
         SceneOf("green.bmp", "", true),
         R"({"type":"message display","on":true})"
         "\n"
         R"({"type":"picture","file":"green.bmp"})"
         "\n"
         R"({"type":"mail pages","shown":false})",
         {632, 401},
         Green,
         std::nullopt},
        {"the display switched off again, green shown",
         "<picture violet.bmp><meswinon><meswinoff><picture green.bmp>",
         false,
         SceneOf("green.bmp", "violet.bmp", false),
         R"({"type":"picture","file":"green.bmp"})"
         "\n"
         R"({"type":"mail pages","shown":false})",
         {632, 401},
         Green,
         std::nullopt},
    };
    TScenarioDir shots;
    TScenarioDir dir;
    WritePicture(dir, "violet.bmp", Violet);
    WritePicture(dir, "green.bmp", Green);
    WritePicture(dir, "mesback.bmp", Grey, {585, 137});
    dir.Write("go.mle", "<ml_event>つづきの話。</ml_event><fileread end>");
    int run = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dir.Write("title.mle",
                  std::string("<ml_event>") + c.scene + "</ml_event><fileread go.mle>");
        TSavingPlayer player;
        player.PlayStory();
        ASSERT_EQ(player.Transcript().back(), "end");
        const TSaveGame save = TSaveGame::Decode(player.Saves.at("go.mle").Encode());
        EXPECT_EQ(save.Scene, c.saved);

        TQMBPlay whole;
        whole.MessageWindow = c.window;
        const TShotRun uninterrupted = ShotRun(whole, shots.Path / std::to_string(++run));
        TQMBPlay resumed;
        resumed.MessageWindow = c.window;
        resumed.Resume = save;
        const TShotRun fromSave = ShotRun(resumed, shots.Path / std::to_string(++run));

        // title.mle shows no text: the one page of either run is go.mle's.
        ASSERT_EQ(uninterrupted.Pages.size(), 1u);
        ASSERT_EQ(fromSave.Pages.size(), 1u);
        const QImage &page = fromSave.Pages[0];
        EXPECT_EQ(page.size(), c.page);
        EXPECT_TRUE(page == uninterrupted.Pages[0]) << "the page differs from the whole run's";
        if (page.isNull()) continue;
        EXPECT_EQ(Colour(page, 1, 1), c.corner.name().toStdString());
        // Inside the view's frame, away from the text.
        if (c.underView) {
            EXPECT_EQ(Colour(page, 324, 348), c.underView->name().toStdString());
        }

        ASSERT_FALSE(fromSave.Lines.empty());
        EXPECT_EQ(fromSave.Lines[0],
                  R"({"type":"resume","file":"go.mle","received":[],"sent":[],"album":[]})");
        std::string replayed;
        for (size_t at = 1;
             at < fromSave.Lines.size() && fromSave.Lines[at].rfind(R"({"type":"section")", 0) != 0;
             ++at)
            replayed += (replayed.empty() ? "" : "\n") + fromSave.Lines[at];
        EXPECT_EQ(replayed, c.replayed);
    }
}

// The style the page in view began in, bold or coloured: with nothing on that page, the first
// page after the resume begins in it, in either view, as the same text opening with the style's
// tags would.
TEST(PlayResume, TheFirstPageGoesOnInTheSavedStyle) {
    struct Case {
        bool bold, coloured;
        const char *tags;
    };
    const Case cases[] = {{true, false, "<b>"}, {false, true, "<col>"}, {true, true, "<b><col>"}};
    TScenarioDir shots;
    TScenarioDir dir;
    WritePicture(dir, "violet.bmp", Violet);
    WritePicture(dir, "mesback.bmp", Grey, {585, 137});
    const std::string text = "つづきの話。</ml_event><fileread end>";
    dir.Write("plain.mle", "<ml_event>" + text);
    int run = 0;
    for (const bool window : {true, false}) {
        TSaveGame save;
        save.Scene.Picture = save.Scene.MessageBackground = "violet.bmp";
        save.Scene.MessageShow = true;
        save.NextFile = "plain.mle";
        TQMBPlay plain;
        plain.MessageWindow = window;
        plain.Resume = save;
        const TShotRun unstyled = ShotRun(plain, shots.Path / std::to_string(++run));
        ASSERT_EQ(unstyled.Pages.size(), 1u);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.tags) + (window ? " in the message window" : ""));
            dir.Write("tagged.mle", std::string("<ml_event>") + c.tags + text);
            save.NextFile = "tagged.mle";
            TQMBPlay tagged;
            tagged.MessageWindow = window;
            tagged.Resume = save;
            const TShotRun expected = ShotRun(tagged, shots.Path / std::to_string(++run));

            save.NextFile = "plain.mle";
            save.Scene.Bold = c.bold;
            save.Scene.Coloured = c.coloured;
            TQMBPlay styled;
            styled.MessageWindow = window;
            styled.Resume = save;
            const TShotRun got = ShotRun(styled, shots.Path / std::to_string(++run));
            save.Scene.Bold = save.Scene.Coloured = false;

            ASSERT_EQ(expected.Pages.size(), 1u);
            ASSERT_EQ(got.Pages.size(), 1u);
            EXPECT_FALSE(expected.Pages[0] == unstyled.Pages[0]);
            EXPECT_TRUE(got.Pages[0] == expected.Pages[0]);
        }
    }
}

// The story left text on the page in view: the first message after the resume goes on from it,
// in the style the page ends in, as the uninterrupted run's did.
TEST(PlayResume, TheFirstMessageGoesOnFromThePageInView) {
    // Keeps the page in view in its saves as the game's window does, for a story whose every
    // message is one page: the last message's text, all of it on the page.
    class TPagePlayer : public TSavingPlayer {
    public:
        void ShowEventMessage(const std::string &text) override {
            Run.Scene.Page = text;
            TSavingPlayer::ShowEventMessage(text);
        }
    };
    const char *pages[] = {"前の話。", "前の<b>話。", "<col>前の</col>話。"};
    TScenarioDir shots;
    TScenarioDir dir;
    WritePicture(dir, "violet.bmp", Violet);
    WritePicture(dir, "mesback.bmp", Grey, {585, 137});
    dir.Write("go.mle", "<ml_event>つづきの話。</ml_event><fileread end>");
    int run = 0;
    for (const char *page : pages) {
        dir.Write("title.mle", std::string("<ml_event><picture violet.bmp><meswinon>") + page +
                                   "</ml_event><fileread go.mle>");
        TPagePlayer player;
        player.PlayStory();
        ASSERT_EQ(player.Transcript().back(), "end");
        const TSaveGame save = player.Saves.at("go.mle");
        ASSERT_NE(Readable(save.Scene.Page).find("前の"), std::string::npos);
        for (const bool window : {true, false}) {
            SCOPED_TRACE(std::string(page) + (window ? " in the message window" : ""));
            TQMBPlay whole;
            whole.MessageWindow = window;
            const TShotRun uninterrupted = ShotRun(whole, shots.Path / std::to_string(++run));
            TQMBPlay resumed;
            resumed.MessageWindow = window;
            resumed.Resume = save;
            const TShotRun fromSave = ShotRun(resumed, shots.Path / std::to_string(++run));
            ASSERT_EQ(uninterrupted.Pages.size(), 2u);
            ASSERT_EQ(fromSave.Pages.size(), 1u);
            EXPECT_EQ(fromSave.PageTexts[0], uninterrupted.PageTexts[1]);
            EXPECT_NE(fromSave.PageTexts[0].find("前の話。"), std::string::npos);
            EXPECT_TRUE(fromSave.Pages[0] == uninterrupted.Pages[1]);
        }
    }
}

// Letters and album pictures filed before the save count as filed: the story filing them again
// after the resume files nothing, and each title is listed once, as in the uninterrupted run.
TEST(PlayResume, WhatWasFiledBeforeTheSaveIsListedOnce) {
    TScenarioDir dir;
    for (const char *paper : {"header.bmp", "footer.bmp"})
        WritePicture(dir, paper, Grey, {16, 16});
    dir.Write("title.mle", "<ml_receive><title>山の便り</title>一通目</ml_receive>"
                           "<ml_event><album sky.bmp 空></ml_event><fileread go.mle>");
    dir.Write("go.mle", "<ml_receive><title>山の便り</title>また一通目</ml_receive>"
                        "<ml_receive><title>二通目</title>二</ml_receive>"
                        "<ml_event><album sky.bmp 空><album sea.bmp 海></ml_event>"
                        "<fileread end>");
    TSavingPlayer whole;
    whole.PlayStory();
    ASSERT_EQ(whole.Transcript().back(), "end");
    const TSaveGame save = TSaveGame::Decode(whole.Saves.at("go.mle").Encode());
    ASSERT_EQ(save.Received.size(), 1u);

    TScriptedPlayer resumed;
    resumed.Resume(save);
    resumed.PlayStory(save.NextFile);
    ASSERT_EQ(resumed.Transcript().back(), "end");
    const TScriptedPlayer *players[] = {&whole, &resumed};
    for (const TScriptedPlayer *player : players) {
        std::vector<std::string> titles;
        for (const TFiledLetter &letter : player->Run.Received)
            titles.push_back(Readable(letter.Title));
        EXPECT_EQ(titles, (std::vector<std::string>{"山の便り", "二通目"}));
        // The letter filed first is the one kept.
        EXPECT_EQ(Readable(player->Run.Received[0].Body), "一通目");
        std::vector<std::string> album;
        for (const TAlbumPicture &picture : player->Run.Album)
            album.push_back(picture.File + " " + Readable(picture.Title));
        EXPECT_EQ(album, (std::vector<std::string>{"sky.bmp 空", "sea.bmp 海"}));
    }

    // The play-tester says so: the resume names what is filed, and a title filed again is marked.
    TQMBPlay play;
    play.Resume = save;
    std::string told;
    for (const std::string &line : play.PlayOnce())
        if (line.rfind(R"({"type":"resume")", 0) == 0 ||
            line.rfind(R"({"type":"letter")", 0) == 0 || line.rfind(R"({"type":"album")", 0) == 0)
            told += line + "\n";
    EXPECT_EQ(told, R"({"type":"resume","file":"go.mle","received":["山の便り"],"sent":[],)"
                    R"("album":[{"file":"sky.bmp","title":"空"}]})"
                    "\n"
                    R"({"type":"letter","box":"mailbox","title":"山の便り","header":"header.bmp",)"
                    R"("footer":"footer.bmp","text":"また一通目","filed":false})"
                    "\n"
                    R"({"type":"letter","box":"mailbox","title":"二通目","header":"header.bmp",)"
                    R"("footer":"footer.bmp","text":"二"})"
                    "\n"
                    R"({"type":"album","file":"sky.bmp","title":"空","filed":false})"
                    "\n"
                    R"({"type":"album","file":"sea.bmp","title":"海"})"
                    "\n");
}

} // namespace
