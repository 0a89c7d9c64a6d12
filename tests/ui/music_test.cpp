// The scenario's music through the real main window and its configuration dialog, with the
// synthesizer rendering into memory: no audio device is needed. The story asks for tunes with
// bgm; the player turns music on and off with the dialog's check box.

#include "QMBLint.h"
#include "game.h"
#include "midi_files.h"
#include "musicplayer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

constexpr float Audible = 1e-3f;
constexpr float Silent = 1e-5f; // -100 dB: what the synthesizer gives with nothing to play

// The loudest sample of the next milliseconds of music, rendered in blocks of 10 ms.
float LoudestOver(TMusicPlayer &music, int milliseconds) {
    float loudest = 0;
    for (int done = 0; done < milliseconds; done += 10)
        for (const float sample : music.Render(TSynthesizer::SampleRate / 100))
            loudest = std::max(loudest, std::fabs(sample));
    return loudest;
}

// Whether a library of the name is mapped into this process.
bool LibraryLoaded(const std::string &name) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(name) != std::string::npos) return true;
    return false;
}

// A game whose music renders into memory, and the player's hand on the music box.
class MusicGame {
public:
    explicit MusicGame(const std::string &title) {
        Game.Write("title.mle", title);
        Game.Start();
        Music().Setup.Output = TSynthesizer::TOutput::Memory;
    }
    TMusicPlayer &Music() const { return *Game.Main().Music; }
    QCheckBox *Box() const { return Game.Forms->Config->CheckBox2; }

    void MakeFile(const std::string &name, const std::string &bytes) const {
        std::ofstream(Game.Dir.Path / name, std::ios::binary) << bytes;
    }
    // Opens the configuration dialog and clicks the music box.
    void ClickBox() {
        Game.Main().menu_config->trigger();
        ASSERT_TRUE(TGame::WaitFor([&] { return Box()->isVisible(); }));
        QTest::mouseClick(Box(), Qt::LeftButton, {}, QPoint(8, Box()->height() / 2));
    }
    // From a page that waits for its click, on through the click wait after it, to the text.
    bool ClickOnTo(const QString &text) {
        TGame::Click(Game.Main().MainScreen);
        if (!TGame::WaitFor([&] { return Game.Main().Record->LastWait == TWait::Click; })) return false;
        TGame::Click(Game.Main().MainScreen);
        return TGame::WaitFor([&] { return Game.MainText.contains(text); });
    }
    bool WaitPlaying(const std::string &name) {
        return TGame::WaitFor([&] { return Music().Playing() == name; });
    }

    TGame Game;
};

TEST(Music, ATickedBoxPlaysEachTuneAtOnceReplacesItAndKeepsTheSameOneGoing) {
    // a.mid: a quarter of a second of a note, then two seconds of rest; b.mid: ten silent seconds.
    MusicGame game("<ml_event>一<clickwait><bgm a.mid>二<clickwait><bgm a.mid>三<clickwait>"
                   "<bgm b.mid>四<clickwait></ml_event><fileread end>");
    game.MakeFile("a.mid", MidiTune(69, 48, 384));
    game.MakeFile("b.mid", MidiSilence(1920));
    ASSERT_TRUE(TGame::WaitFor([&] { return game.Game.MainText.contains("一"); }));
    EXPECT_FALSE(game.Music().Made());
    game.ClickBox();
    EXPECT_TRUE(game.Box()->isChecked());
    EXPECT_TRUE(game.Music().Made());

    ASSERT_TRUE(game.ClickOnTo("二"));
    EXPECT_FALSE(game.Game.Main().Record->Scene.Tune.empty()) << "the tune asked for is kept";
    ASSERT_TRUE(game.WaitPlaying("a.mid"));
    EXPECT_GT(LoudestOver(game.Music(), 100), Audible);
    LoudestOver(game.Music(), 1000); // into the rest, the note's reverb faded

    // Asked again, the tune goes on in its rest instead of starting with its note.
    ASSERT_TRUE(game.ClickOnTo("三"));
    EXPECT_EQ(game.Music().Playing(), "a.mid");
    EXPECT_LT(LoudestOver(game.Music(), 200), Audible);

    ASSERT_TRUE(game.ClickOnTo("四"));
    ASSERT_TRUE(game.WaitPlaying("b.mid"));
    EXPECT_LT(LoudestOver(game.Music(), 100), Silent);
    EXPECT_TRUE(game.Game.Boxes.isEmpty());
}

TEST(Music, UntickingSilencesAtOnceAndTickingPlaysTheTuneAskedForLast) {
    MusicGame game("<ml_event><bgm long.mid>一<clickwait></ml_event><fileread end>");
    game.MakeFile("long.mid", MidiTune(60, 1920)); // ten seconds of one note
    ASSERT_TRUE(TGame::WaitFor([&] { return game.Game.MainText.contains("一"); }));
    EXPECT_FALSE(game.Music().Made());

    game.ClickBox();
    ASSERT_TRUE(game.WaitPlaying("long.mid"));
    EXPECT_GT(LoudestOver(game.Music(), 100), Audible);
    const QSettings remembered(QSettings::UserScope, "Lunaletta", "Lunaletta");
    EXPECT_TRUE(remembered.value("config/music").toBool()) << "the tick is kept for the next start";
    game.ClickBox();
    EXPECT_FALSE(game.Box()->isChecked());
    EXPECT_FALSE(remembered.value("config/music").toBool());
    ASSERT_TRUE(game.WaitPlaying(""));
    EXPECT_LT(LoudestOver(game.Music(), 100), Silent);
    game.ClickBox();
    ASSERT_TRUE(game.WaitPlaying("long.mid"));
    EXPECT_GT(LoudestOver(game.Music(), 100), Audible);

    // The story starting again stops the music and forgets the tune; the next one sounds anew.
    game.Music().Stop();
    ASSERT_TRUE(game.WaitPlaying(""));
    EXPECT_LT(LoudestOver(game.Music(), 100), Silent);
    game.Music().Request("long.mid");
    ASSERT_TRUE(game.WaitPlaying("long.mid"));
    EXPECT_GT(LoudestOver(game.Music(), 100), Audible);
}

// Unticked, as every run starts, the game is as without music: no synthesizer, no thread, no
// box even for a file that is no tune.
TEST(Music, AnUntickedBoxOpensNoSynthesizerAndShowsNoBox) {
    // Under ctest each test is a process of its own, where nothing has loaded it before.
    const bool loadedBefore = LibraryLoaded("libfluidsynth");
    MusicGame game("<ml_event><bgm a.mid>一<bgm nothere.mid>二</ml_event><fileread end>");
    game.MakeFile("a.mid", MidiTune());
    ASSERT_TRUE(TGame::WaitFor([&] { return game.Game.MainText.contains("二"); }));
    EXPECT_FALSE(game.Box()->isChecked());
    EXPECT_FALSE(game.Game.Main().Record->Scene.Tune.empty()) << "the tune asked for is kept";
    EXPECT_FALSE(game.Music().Made());
    EXPECT_EQ(LibraryLoaded("libfluidsynth"), loadedBefore);
    EXPECT_EQ(game.Music().Playing(), "");
    EXPECT_EQ(LoudestOver(game.Music(), 100), 0.0f);
    EXPECT_TRUE(game.Game.Boxes.isEmpty());
}

TEST(Music, TheBoxIsDisabledWithATooltipWithoutASoundFont) {
    MusicGame game("<ml_event>一</ml_event><fileread end>");
    game.Music().Setup.SoundFont = (game.Game.Dir.Path / "none.sf2").string();
    game.Game.Main().menu_config->trigger();
    ASSERT_TRUE(TGame::WaitFor([&] { return game.Box()->isVisible(); }));
    EXPECT_FALSE(game.Box()->isEnabled());
    EXPECT_TRUE(game.Box()->toolTip().contains("SoundFont")) << game.Box()->toolTip().toStdString();
    EXPECT_TRUE(game.Box()->toolTip().contains("none.sf2"));
    QTest::mouseClick(game.Box(), Qt::LeftButton, {}, QPoint(8, game.Box()->height() / 2));
    EXPECT_FALSE(game.Box()->isChecked());
    EXPECT_FALSE(game.Music().Made());

    // Installed while the game runs, it counts from the next opening.
    game.Game.Forms->Config->hide();
    game.Music().Setup.SoundFont = TSynthesizer::DefaultSoundFont;
    game.Game.Main().menu_config->trigger();
    ASSERT_TRUE(TGame::WaitFor([&] { return game.Box()->isEnabled(); }));
    EXPECT_EQ(game.Box()->toolTip(), "");
}

// Each hostile file, asked for twice, gives one box with its name and why, in the checker's words,
// and no sound; the story goes on to its end, and a sound tune asked for after them plays.
TEST(Music, EachHostileFileGivesOneBoxSayingWhyAndTheStoryGoesOn) {
    // Not the link to /dev/zero: a name that leads out of the folder ends the story, as for
    // pictures and scripts (the engine's folder tests).
    auto hostile = HostileMidiFiles();
    std::erase_if(hostile, [](const THostileMidi &music) {
        return music.Kind == THostileMidi::EndlessDevice;
    });
    std::string script = "<ml_event>一<clickwait><bgm good.mid>";
    for (std::size_t at = 0; at < hostile.size(); ++at) {
        const std::string name = "h" + std::to_string(at) + ".mid";
        script += "<bgm " + name + "><bgm " + name + ">";
    }
    MusicGame game(script + "二<clickwait><bgm good.mid>三</ml_event><fileread end>");
    game.MakeFile("good.mid", MidiTune(60, 1920));
    for (std::size_t at = 0; at < hostile.size(); ++at)
        hostile[at].MakeAt(game.Game.Dir.Path / ("h" + std::to_string(at) + ".mid"));
    // What the checker says of each: "<bgm> names 'h0.mid', which is ...", in the script's order.
    TQMBLint lint(game.Game.Dir.Path);
    lint.Check();
    QStringList boxes;
    for (const TQMBLint::TFinding &finding : lint.Findings) {
        const QString text = QString::fromStdString(finding.Message);
        const QRegularExpressionMatch said =
            QRegularExpression("^<bgm> names '(h\\d+\\.mid)', which (.*)$").match(text);
        const QString box = said.captured(1) + " がオープンできません\n'" + said.captured(1) +
                            "' " + said.captured(2);
        if (said.hasMatch() && !boxes.contains(box)) boxes << box; // named twice, told once
    }
    ASSERT_EQ(boxes.size(), qsizetype(hostile.size()));
    ASSERT_TRUE(TGame::WaitFor([&] { return game.Game.MainText.contains("一"); }));
    game.ClickBox();

    ASSERT_TRUE(game.ClickOnTo("二"));
    EXPECT_EQ(game.Game.Boxes, boxes);
    ASSERT_TRUE(game.WaitPlaying(""));
    ASSERT_TRUE(game.ClickOnTo("三"));
    TGame::Click(game.Game.Main().MainScreen);
    ASSERT_TRUE(TGame::WaitFor([&] { return game.Game.Main().Story->isFinished(); }));
    EXPECT_EQ(game.Game.Main().Story->LastError(), "");
    ASSERT_TRUE(game.WaitPlaying("good.mid"));
    EXPECT_GT(LoudestOver(game.Music(), 100), Audible);
    EXPECT_EQ(game.Game.Boxes.size(), boxes.size());
}

// Quitting while a tune plays stops it and frees the synthesizer within the second quitting keeps,
// the sound going to a device that takes it as fast as it is given, as a null sink does (ALSA's
// null device, the sound servers out of reach). The crowded tune is as much work as the reader
// lets a tune be: every voice in use, and three changes of 127 notes in some tenths of a second.
// The test's process goes on, so no thread was left behind (that ends it with status 3).
TEST(Music, QuittingWhileATunePlaysEndsWithinASecond) {
    struct Case {
        const char *What;
        std::string Tune;
    };
    const Case cases[] = {
        {"one note held", MidiTune(60, 1920)},
        {"127 tracks of 400 notes", MidiCrowd(127, 400, 7)},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.What);
        MusicGame game("<ml_event><bgm long.mid>一<clickwait></ml_event><fileread end>");
        game.MakeFile("long.mid", test.Tune);
        // Read when the first device is opened; this test's process opens no other.
        const std::filesystem::path folder = game.Game.Dir.Path;
        std::ofstream(folder / "alsa.conf") << "pcm.!default { type null }\n";
        qputenv("ALSA_CONFIG_PATH", (folder / "alsa.conf").c_str());
        qputenv("PULSE_SERVER", (folder / "no-server").c_str());
        qputenv("PIPEWIRE_REMOTE", (folder / "no-server").c_str());
        game.Music().Setup.Output = TSynthesizer::TOutput::Device;
        ASSERT_TRUE(TGame::WaitFor([&] { return game.Game.MainText.contains("一"); }));
        game.ClickBox();
        ASSERT_TRUE(game.WaitPlaying("long.mid")) << "no null device";

        QElapsedTimer timer;
        timer.start();
        game.Game.Main().close();
        ASSERT_TRUE(TGame::WaitFor([&] { return !game.Game.Main().isVisible(); }));
        game.Game.Forms.reset(); // joins the story and the music's thread, or ends the process
        EXPECT_LT(timer.elapsed(), 1000);
    }
}

} // namespace
