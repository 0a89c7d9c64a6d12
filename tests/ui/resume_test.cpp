// Going on from a save shows what the uninterrupted game showed: on every file start of every path
// of the bundled story, and of a small story whose file begins in a text-only scene, the game is
// resumed from the record's snapshot of that file start, through the start-up question, and both
// windows at the first wait for the player are the uninterrupted run's, pixel for pixel, with the
// same tune asked for. Every case runs with HOME in a scratch folder of the test process's own.

#include "game.h"

#include "QMBSave.h"
#include "euc.h"
#include "keptwin.h"
#include "musicplayer.h"
#include "progress.h"
#include "qmb_select.h"
#include "resumedialog.h"
#include "savefile.h"
#include "scenario_dir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>

#include <deque>
#include <filesystem>
#include <map>

namespace {

namespace fs = std::filesystem;

// What the player sees and what the game asked for, at one wait.
struct TSeen {
    QImage Main;             // the main window's client area
    QImage Message;          // the message window, when it is up
    std::string Tune;        // what the music player was asked for
    TScene Scene;
    std::vector<std::string> Params;

    static TSeen Of(TDorazuMain &main) {
        TSeen seen;
        seen.Main = main.centralWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (main.MessageWindow->isVisible())
            seen.Message =
                main.MessageWindow->grab().toImage().convertToFormat(QImage::Format_RGB32);
        seen.Tune = main.Music->AskedFor();
        seen.Scene = main.Record->Scene;
        const TStoryState &state = main.Record->Story;
        for (std::size_t at = 0; at < state.ParamNames.size(); ++at)
            seen.Params.push_back(state.ParamNames[at] + "=" +
                                  std::to_string(state.ParamValues[at]));
        return seen;
    }
};

// A player who answers every wait of the story, the choices from a list, and is told of each wait
// first, with the file being played; told false, it stops there.
class TAutoPlayer {
public:
    std::deque<std::int32_t> Choices;
    std::function<bool(const std::string &file)> AtWait;

    // Plays until AtWait says stop or the story ends; false when it got stuck.
    bool Play(TDorazuMain &main) {
        bool stopped = false;
        QTimer timer;
        timer.setInterval(2);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (!stopped) stopped = Step(main);
        });
        timer.start();
        const bool ended = TGame::WaitFor(
            [&] { return stopped || (main.Story && main.Story->isFinished()); }, 30000);
        timer.stop();
        return ended;
    }

private:
    // Answers the wait the story is in, if it is in one; true to stop.
    bool Step(TDorazuMain &main) {
        TStoryState &state = main.Record->Story;
        QWidget *modal = QApplication::activeModalWidget();
        const TEventMessage *message = state.MessageBusy ? main.EventThread : nullptr;
        const bool page = message && message->Waits == TPageWait::Click && !state.ClickFlag;
        const bool pause = message && message->Waits == TPageWait::Pause && !state.ClickFlag;
        const bool click = !state.MessageBusy && main.Record->LastWait == TWait::Click &&
                           !state.ClickFlag;
        const bool choice = main.Record->LastWait == TWait::Choice && !state.SelectDone &&
                            main.Selecter->isVisible();
        QPushButton *button = nullptr;
        for (QPushButton *shown : {main.StartWrite, main.SendWrite, main.ReceiveDone})
            if (!shown->isHidden() && state.WaitFlag) button = shown;
        const bool dialog = modal && modal->findChild<QPushButton *>("Accept");
        if (pause) {
            main.PlayerClick(); // not a wait for the player: only hurried
            return false;
        }
        if (!page && !click && !choice && !button && !dialog) return false;
        const std::string file = main.Record->FileStart ? main.Record->FileStart->NextFile : "";
        if (AtWait && !AtWait(file)) return true;
        if (dialog) {
            modal->findChild<QPushButton *>("Accept")->click();
        } else if (choice) {
            const std::int32_t value = Choices.empty() ? 1 : Choices.front();
            if (!Choices.empty()) Choices.pop_front();
            main.Choose(value);
        } else if (button) {
            button->click();
        } else {
            main.PlayerClick();
        }
        return false;
    }
};

std::string SavePath() {
    return TProgressSave::SavePath(fs::canonical(fs::current_path()).string());
}

void SetSwitch(bool on) {
    QSettings settings(QSettings::UserScope, "Lunaletta", "Lunaletta");
    settings.setValue("progress/save", on);
    settings.sync();
}

// The forms made as start-up makes them, in the working directory's scenario.
std::unique_ptr<TForms> MakeForms() {
    auto forms = std::make_unique<TForms>();
    forms->Main->show();
    return forms;
}

// Plays the story with the choices, and at the first wait after each file start keeps what is
// seen and the record's snapshot of that start.
struct TRun {
    std::map<std::string, TSeen> Seen;
    std::map<std::string, TSaveGame> Starts;
    std::vector<std::string> Order;
};

TRun PlayThrough(const std::vector<std::int32_t> &choices) {
    TRun run;
    auto forms = MakeForms();
    TDorazuMain &main = *forms->Main;
    TAutoPlayer player;
    player.Choices.assign(choices.begin(), choices.end());
    player.AtWait = [&](const std::string &file) {
        if (!file.empty() && !run.Seen.count(file)) {
            run.Seen[file] = TSeen::Of(main);
            run.Starts[file] = *main.Record->FileStart;
            run.Order.push_back(file);
        }
        return true;
    };
    main.StartStory();
    EXPECT_TRUE(player.Play(main));
    EXPECT_EQ(main.Story->LastError(), "");
    return run;
}

// Resumes from the save at its first wait: the question answered "つづきから", the story started
// at the save's file as the program does.
TSeen ResumeFrom(const TSaveGame &save) {
    TSaveFile::Write(SavePath(), save.Encode());
    auto forms = MakeForms();
    TDorazuMain &main = *forms->Main;
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TResumeDialog *>(QApplication::activeModalWidget());
        EXPECT_NE(dialog, nullptr) << "the question is asked";
        if (dialog) dialog->Continue->click();
    });
    const std::string next = main.Progress->StartFile();
    EXPECT_EQ(next, save.NextFile);
    TSeen seen;
    TAutoPlayer player;
    player.AtWait = [&](const std::string &) {
        seen = TSeen::Of(main);
        return false;
    };
    main.StartStory(next);
    EXPECT_TRUE(player.Play(main));
    main.StopThreads();
    return seen;
}

void ExpectSame(const TSeen &resumed, const TSeen &played) {
    EXPECT_TRUE(resumed.Main == played.Main) << "the main window differs";
    EXPECT_EQ(resumed.Message.isNull(), played.Message.isNull()) << "the message window";
    EXPECT_TRUE(resumed.Message == played.Message) << "the message window differs";
    EXPECT_EQ(resumed.Tune, played.Tune);
    EXPECT_EQ(resumed.Scene, played.Scene);
    EXPECT_EQ(resumed.Params, played.Params);
}

class Resume : public testing::Test {
protected:
    void SetUp() override { SetSwitch(true); }
    void TearDown() override {
        std::error_code ignored;
        fs::remove(SavePath(), ignored);
        SetSwitch(false);
    }
};

TEST_F(Resume, EveryFileStartOfEveryPathOfTheBundledStory) {
    const TInFolder folder(LUNALETTA_SCENARIO_DIR);
    // The letter's two choices: the season, and the wish that decides the ending.
    for (std::int32_t season : {1, 2, 3})
        for (std::int32_t wish : {1, 2}) {
            SCOPED_TRACE("season " + std::to_string(season) + ", wish " + std::to_string(wish));
            const TRun run = PlayThrough({season, wish});
            EXPECT_EQ(run.Order, (std::vector<std::string>{"title.mle", "letter1.mle",
                                                           "letter2.mle", "ending.mle"}));
            for (const std::string &file : run.Order) {
                SCOPED_TRACE(file);
                ExpectSame(ResumeFrom(run.Starts.at(file)), run.Seen.at(file));
            }
        }
}

// The second file only shows text: the picture, the message display with its background taken
// before the picture changed, the tune, and the page in view with its style come from the first.
TEST_F(Resume, AFileThatOnlyShowsTextStandsInTheSceneTheLastOneLeft) {
    TGame game;
    game.Picture("under.bmp", {632, 401}, QColor(30, 140, 60));
    game.Picture("after.bmp", {632, 401}, QColor(160, 40, 40));
    game.Write("title.mle", "<ml_event><picture under.bmp><bgm tune.mid><meswinon>はじめ<b><col>"
                            "<picture after.bmp><clickwait></ml_event><fileread next.mle>");
    game.Write("next.mle", "<ml_event>つづきの文<clickwait></ml_event><fileread end>");
    const TRun run = PlayThrough({});
    ASSERT_EQ(run.Order, (std::vector<std::string>{"title.mle", "next.mle"}));
    const TSeen &played = run.Seen.at("next.mle");
    EXPECT_FALSE(played.Message.isNull()) << "the text is in the message window";
    EXPECT_EQ(run.Starts.at("next.mle").Scene.Page, Euc("はじめ") + "\xFF\xF4\xFF\xF6")
        << "the page in view goes on into the next file, bold and coloured";
    const TSeen resumed = ResumeFrom(run.Starts.at("next.mle"));
    ExpectSame(resumed, played);
    EXPECT_EQ(resumed.Tune, "tune.mid");
    EXPECT_EQ(resumed.Main.pixelColor(300, 40), QColor(160, 40, 40)) << "the picture, not grey";
}

} // namespace
