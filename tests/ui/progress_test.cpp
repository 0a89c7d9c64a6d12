// Keeping the player's place through the real forms: the switch in the file menu, off at first
// and remembered; nothing written while it is off; a save at each file start while it is on; the
// start-up offer to go on, and damaged saves refused, told and kept as .bad. Every case runs with
// HOME in a scratch folder of the test process's own, emptied between cases.

#include "game.h"

#include "QMBSave.h"
#include "cmdline.h"
#include "configwin.h"
#include "euc.h"
#include "keptwin.h"
#include "meswin.h"
#include "windowplaces.h"
#include "progress.h"
#include "resumedialog.h"
#include "savefile.h"
#include "storyrun.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace {

namespace fs = std::filesystem;

// The test process's own HOME, made by the tests' main before Qt read it.
fs::path ScratchHome() {
    const char *home = std::getenv("HOME");
    return fs::path(home ? home : "");
}

std::vector<std::string> Files(const fs::path &folder) {
    std::vector<std::string> names;
    for (const auto &entry : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

class Progress : public testing::Test {
protected:
    void SetUp() override {
        for (const auto &entry : fs::directory_iterator(ScratchHome()))
            fs::remove_all(entry.path());
    }
    void TearDown() override {
        TSaveFile::BeforeRename = nullptr;
        for (const auto &entry : fs::directory_iterator(ScratchHome()))
            fs::remove_all(entry.path());
    }

    static void SetSwitch(bool on) {
        QSettings settings(QSettings::UserScope, "Lunaletta", "Lunaletta");
        settings.setValue("progress/save", on);
        settings.sync();
    }
    // The forms made as start-up makes them; the story not started yet.
    static void Make(TGame &game) {
        game.Forms.reset();
        game.Forms = std::make_unique<TForms>();
        game.Main().show();
    }
    // Start-up's question answered with the button, when it comes.
    static void Answer(const char *button) {
        QTimer::singleShot(0, [button] {
            auto *dialog = qobject_cast<TResumeDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr) << "the question is asked";
            dialog->findChild<QPushButton *>(button)->click();
        });
    }
    static void PlayToTheEnd(TGame &game, const std::string &first) {
        game.Main().StartStory(first);
        ASSERT_TRUE(TGame::WaitFor([&] { return game.Main().Story->isFinished(); }));
        // Joined, so the story thread's last writes to the state are ours to read.
        ASSERT_TRUE(game.Main().Story->Stop());
        EXPECT_EQ(game.Main().Story->LastError(), "");
        game.Main().Progress->Flush();
    }
    static std::string SavePath() {
        return TProgressSave::SavePath(fs::canonical(fs::current_path()).string());
    }
};

// The player's choice of a family in one of the configuration's lists.
void ChooseFont(QComboBox &list, const QString &family) {
    list.window()->show(); // the lists are filled when the dialog is first shown
    const int index = list.findText(family);
    ASSERT_GE(index, 0) << family.toStdString();
    list.setCurrentIndex(index);
    emit list.activated(index);
    list.window()->hide();
}

// Three files, each leaving a mark in the story state.
void WriteStory(TGame &game) {
    game.Picture("moon.bmp", {40, 30}, QColor(200, 200, 0));
    game.Write("title.mle", "<ml_event><setyou>ユキ</setyou><parmset n 5 0><flagset met>"
                            "<album moon.bmp 月></ml_event><fileread a.mle>");
    game.Write("a.mle", "<ml_event><parmadd n 1 0></ml_event><fileread b.mle>");
    game.Write("b.mle", "<ml_event><flagif met><parmadd n 10 0></flagif></ml_event><fileread end>");
}

TEST_F(Progress, TheSwitchIsOffAtFirstAndNothingIsWritten) {
    TGame game;
    WriteStory(game);
    const auto scenario = Files(game.Dir.Path);
    Make(game);
    QAction *saveSwitch = game.Main().FileMenu->findChild<QAction *>("SaveSwitch");
    ASSERT_NE(saveSwitch, nullptr);
    EXPECT_TRUE(game.Main().FileMenu->actions().contains(saveSwitch));
    EXPECT_EQ(saveSwitch->text(), QStringLiteral("進みぐあいを保存する"));
    EXPECT_TRUE(saveSwitch->isCheckable());
    EXPECT_FALSE(saveSwitch->isChecked());
    EXPECT_EQ(game.Main().Progress->StartFile(), "title.mle") << "nothing asked";
    PlayToTheEnd(game, "title.mle");
    EXPECT_EQ(game.Main().Record->Story.ParamValues[0], 16);
    game.Forms.reset();
    EXPECT_EQ(Files(ScratchHome()), std::vector<std::string>{}) << "nothing in the scratch HOME";
    EXPECT_EQ(Files(game.Dir.Path), scenario) << "nothing in the scenario folder";
}

TEST_F(Progress, TheSwitchIsRemembered) {
    TGame game;
    game.Write("title.mle", "<fileread end>");
    Make(game);
    game.Main().Progress->SaveSwitch->trigger();
    EXPECT_TRUE(game.Main().Progress->On());
    const auto written = Files(ScratchHome());
    EXPECT_TRUE(std::any_of(written.begin(), written.end(), [](const std::string &name) {
        return name.ends_with("Lunaletta/Lunaletta.conf");
    })) << "kept in the settings";
    Make(game);
    EXPECT_TRUE(game.Main().Progress->SaveSwitch->isChecked());
    EXPECT_TRUE(game.Main().Progress->On());
    game.Main().Progress->SaveSwitch->trigger();
    Make(game);
    EXPECT_FALSE(game.Main().Progress->SaveSwitch->isChecked());
    EXPECT_FALSE(game.Main().Progress->On());
}

// Saved at each file start, the last save is the last file's; going on from it puts the story,
// the pages and the configuration back; beginning anew keeps the save until the next is written.
TEST_F(Progress, SavesAtEachFileAndGoesOnFromTheSave) {
    SetSwitch(true);
    TGame game;
    WriteStory(game);
    Make(game);
    TDorazuMain &first = game.Main();
    const std::string body = Euc("拝啓") + "\xFF\xF0" + Euc("お元気ですか");
    first.AddReceivedLetter(body, Euc("はじめての手紙"), "header.bmp", "footer.bmp");
    first.AddSentLetter(Euc("返事"), "re", "h.bmp", "f.bmp");
    game.Forms->Config->CheckBox1->click(); // messages over the picture screen
    ChooseFont(*game.Forms->Config->ComboBox1, "IPAMincho");
    first.move(40, 50);
    game.Forms->MessageWindow->Kept->Present(); // placed once it has been shown
    game.Forms->MessageWindow->move(300, 500);
    const QPoint mainPlace = first.pos(), messagePlace = game.Forms->MessageWindow->pos();
    PlayToTheEnd(game, game.Main().Progress->StartFile());

    const TSaveGame save = TSaveGame::Decode(TSaveFile::Read(SavePath()));
    EXPECT_EQ(save.NextFile, "b.mle");
    EXPECT_EQ(save.ParamNames, (std::vector<std::string>{"n", "met"}));
    EXPECT_EQ(save.ParamValues, (std::vector<std::int32_t>{6, 1}));
    EXPECT_EQ(save.YouName, Euc("ユキ"));
    ASSERT_EQ(save.Received.size(), 1u);
    EXPECT_EQ(save.Received[0].Body, body);
    EXPECT_EQ(save.Album, (std::vector<TAlbumPicture>{{Euc("月"), "moon.bmp"}}));
    EXPECT_FALSE(save.Settings.MessageWindowOn);
    EXPECT_EQ(save.Settings.EventFont, "IPAMincho");

    Make(game);
    Answer("Continue");
    const std::string next = game.Main().Progress->StartFile();
    EXPECT_EQ(next, "b.mle");
    TDorazuMain &again = game.Main();
    ASSERT_EQ(again.Record->Received.size(), 1u);
    EXPECT_EQ(again.Record->Received[0].Body, body);
    EXPECT_EQ(again.ReceiveSelect->count(), 1);
    EXPECT_EQ(again.ReceiveSelect->itemText(0), QStringLiteral("はじめての手紙"));
    ASSERT_EQ(again.Record->Sent.size(), 1u);
    EXPECT_EQ(again.Record->Sent[0].Title, "re");
    EXPECT_EQ(again.Record->Album, (std::vector<TAlbumPicture>{{Euc("月"), "moon.bmp"}}));
    EXPECT_EQ(again.AlbumSelect->count(), 1);
    EXPECT_FALSE(again.Record->Settings.MessageWindowOn);
    EXPECT_FALSE(game.Forms->Config->CheckBox1->isChecked());
    EXPECT_EQ(again.MainMessage->TextFont.Font.family(), "IPAMincho");
    EXPECT_EQ(game.Forms->MessageWindow->WinMessage->TextFont.Font.family(), "IPAMincho");
    EXPECT_EQ(again.pos(), mainPlace);
    EXPECT_EQ(game.Forms->MessageWindow->pos(), messagePlace);
    PlayToTheEnd(game, next);
    EXPECT_EQ(again.Record->Story.ParamValues[0], 16) << "6 kept, 10 added as met was kept";
    EXPECT_EQ(again.Record->Story.YouName, Euc("ユキ"));
    // "はじめから" after going on from the save begins at the story's first file, not the save's.
    bool restarted = false;
    QObject::connect(again.StoryRun, &TStoryRun::Restarted, [&] { restarted = true; });
    again.findChild<QAction *>("menu_restart")->trigger();
    ASSERT_TRUE(TGame::WaitFor([&] { return restarted && again.Story->isFinished(); }));
    ASSERT_TRUE(again.Story->Stop());
    EXPECT_EQ(again.Record->Story.ParamValues[0], 16) << "5 set by title.mle, 1 and 10 added";
    EXPECT_EQ(again.Record->Story.YouName, Euc("ユキ"));

    Make(game);
    Answer("Restart");
    game.OnBox = [](QMessageBox &box) {
        if (box.objectName() == "RestartQuestion") box.button(QMessageBox::Ok)->click();
    };
    EXPECT_EQ(game.Main().Progress->StartFile(), "title.mle");
    EXPECT_TRUE(game.Main().Record->Story.ParamNames.empty());
    EXPECT_TRUE(game.Main().Record->Received.empty());
    EXPECT_TRUE(TSaveFile::Exists(SavePath()));
}

// A save that can't be used is told with why, set aside whole as .bad, and the story starts anew.
TEST_F(Progress, RefusesADamagedSaveTellsWhyAndKeepsIt) {
    SetSwitch(true);
    TSaveGame good;
    good.NextFile = "a.mle";
    good.ParamNames = {"n"};
    good.ParamValues = {3};
    const std::string bytes = good.Encode();
    TSaveGame gone = good, outside = good;
    gone.NextFile = "nomore.mle";
    outside.NextFile = "../a.mle";
    std::string otherVersion = bytes;
    otherVersion[8] = 9;
    struct Case {
        const char *what;
        std::string bytes; // empty: a folder stands in the save's place
        const char *reason;
    };
    const Case cases[] = {
        {"cut short", bytes.substr(0, bytes.size() / 2), "the save is damaged"},
        {"not a save", "hello, not a save at all", "it is not a save of this game"},
        {"another version", otherVersion, "it is a save of version 9"},
        {"a file no longer there", gone.Encode(), "the script file 'nomore.mle' to go on with"},
        {"a file outside", outside.Encode(), "the script file to go on with: '../a.mle' has a"},
        {"a folder", "", "is not a regular file"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        TGame game;
        WriteStory(game);
        const std::string path = SavePath();
        fs::create_directories(fs::path(path).parent_path());
        if (test.bytes.empty())
            fs::create_directory(path);
        else
            TSaveFile::Write(path, test.bytes);
        Make(game);
        EXPECT_EQ(game.Main().Progress->StartFile(), "title.mle");
        ASSERT_EQ(game.Boxes.size(), 1);
        EXPECT_TRUE(game.Boxes[0].startsWith(TProgressSave::RefusedLead));
        EXPECT_TRUE(game.Boxes[0].contains(QString::fromStdString(test.reason)))
            << game.Boxes[0].toStdString();
        EXPECT_TRUE(game.Boxes[0].contains(QString::fromStdString(path + ".bad")));
        EXPECT_FALSE(TSaveFile::Exists(path));
        if (test.bytes.empty())
            EXPECT_TRUE(fs::is_directory(path + ".bad"));
        else
            EXPECT_EQ(TSaveFile::Read(path + ".bad"), test.bytes);
        EXPECT_TRUE(game.Main().Record->Story.ParamNames.empty());
        PlayToTheEnd(game, "title.mle");
        fs::remove_all(path + ".bad");
    }
}

// A disk that holds every write: the story plays to its end and the window answers all the same,
// as neither the GUI thread nor the story waits for the disk.
TEST_F(Progress, NeitherTheWindowNorTheStoryWaitsForTheDisk) {
    SetSwitch(true);
    std::atomic<bool> release{false};
    std::atomic<int> held{0};
    TGame game;
    // Let go before the game ends, whatever fails: the writer finishes as the forms go.
    const std::unique_ptr<void, std::function<void(void *)>> letGo(&release,
                                                                   [&](void *) { release = true; });
    WriteStory(game);
    TSaveFile::BeforeRename = [&](const std::string &) {
        ++held;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    Make(game);
    game.Main().StartStory(game.Main().Progress->StartFile());
    ASSERT_TRUE(TGame::WaitFor([&] { return game.Main().Story->isFinished(); }));
    ASSERT_TRUE(TGame::WaitFor([&] { return held >= 1; }));
    EXPECT_FALSE(TSaveFile::Exists(SavePath())) << "no save has got past the disk yet";
    game.Main().menu_config->trigger();
    EXPECT_TRUE(game.Forms->Config->isVisible());
    release = true;
    game.Main().Progress->Flush();
    // The newest save is the one kept, whichever were passed over while the disk held.
    EXPECT_EQ(TSaveGame::Decode(TSaveFile::Read(SavePath())).NextFile, "b.mle");
}

// The program's start-up offers the save; an author's --start, --set or --seed asks for a run of
// its own: the save is neither offered nor written, its bytes the same after the run.
TEST_F(Progress, StartUpOffersTheSaveUnlessAnAuthorAsksForARunOfItsOwn) {
    SetSwitch(true);
    TGame game;
    WriteStory(game);
    TSaveGame save;
    save.NextFile = "b.mle";
    save.ParamNames = {"n", "met"};
    save.ParamValues = {1, 1};
    const std::string bytes = save.Encode();
    struct Case {
        const char *what;
        std::function<void(TStartOptions &)> option;
        bool asked;
        std::int32_t n; // when the story has ended
    };
    const Case cases[] = {
        {"no option", [](TStartOptions &) {}, true, 11},
        {"--start", [](TStartOptions &options) { options.StartFile = "a.mle"; }, false, 1},
        {"--set", [](TStartOptions &options) { options.Settings = {{"n", 40}}; }, false, 16},
        {"--seed", [](TStartOptions &options) { options.Seed = 7; }, false, 16},
        {"--watch", [](TStartOptions &options) { options.Watch = true; }, false, 16},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        TSaveFile::Write(SavePath(), bytes);
        TStartOptions options;
        test.option(options);
        bool asked = false;
        QTimer answerer;
        answerer.setInterval(5);
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            if (auto *dialog = qobject_cast<TResumeDialog *>(QApplication::activeModalWidget())) {
                asked = true;
                dialog->Continue->click();
            }
        });
        answerer.start();
        std::int32_t n = -1;
        QTimer looker;
        RunGame(options, [&](TForms &forms) {
            looker.setInterval(5);
            QObject::connect(&looker, &QTimer::timeout, [&] {
                if (!forms.Main->Story->isFinished()) return;
                looker.stop();
                n = forms.Main->Record->Story.ParamValues[0];
                forms.Main->FileMenuQuit->trigger();
            });
            looker.start();
        });
        EXPECT_EQ(asked, test.asked);
        EXPECT_EQ(n, test.n);
        if (!test.asked) {
            EXPECT_EQ(TSaveFile::Read(SavePath()), bytes) << "the save was written";
        }
    }
}

// Only the player's confirmed choice gives the save up: closing the question, Escape, and
// "はじめから" declined go on from the save; the story then starts at the save's file, and the
// save written at that file's start is the same save, byte for byte.
TEST_F(Progress, TheQuestionKeepsTheSaveUnlessBeginningAnewIsConfirmed) {
    SetSwitch(true);
    TGame game;
    WriteStory(game);
    Make(game);
    game.Forms->MessageWindow->Kept->Present();
    game.Forms->MessageWindow->move(120, 420);
    PlayToTheEnd(game, "title.mle");
    const std::string bytes = TSaveFile::Read(SavePath());
    struct Case {
        const char *what;
        std::function<void(TResumeDialog &)> answer;
        std::string next;
    };
    const Case cases[] = {
        {"closed", [](TResumeDialog &dialog) { dialog.close(); }, "b.mle"},
        {"escaped", [](TResumeDialog &dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); },
         "b.mle"},
        {"はじめから, then つづける",
         [](TResumeDialog &dialog) {
             QTimer::singleShot(0, [&dialog] {
                 auto *ask = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                 ASSERT_NE(ask, nullptr);
                 EXPECT_EQ(ask->objectName(), "RestartQuestion");
                 EXPECT_EQ(ask->text(), TStoryRun::RestartQuestion);
                 ask->button(QMessageBox::Cancel)->click();
                 QTimer::singleShot(0, &dialog, [&dialog] {
                     EXPECT_TRUE(dialog.isVisible()) << "still asked";
                     dialog.close();
                 });
             });
             dialog.Restart->click();
         },
         "b.mle"},
        {"はじめから, confirmed",
         [](TResumeDialog &dialog) {
             QTimer::singleShot(0, [] {
                 auto *ask = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                 ASSERT_NE(ask, nullptr);
                 ask->button(QMessageBox::Ok)->click();
             });
             dialog.Restart->click();
         },
         "title.mle"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        TSaveFile::Write(SavePath(), bytes);
        Make(game);
        game.Options.AnswerBoxes = false;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<TResumeDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr) << "the question is asked";
            test.answer(*dialog);
        });
        const std::string next = game.Main().Progress->StartFile();
        game.Options.AnswerBoxes = true;
        EXPECT_EQ(next, test.next);
        EXPECT_EQ(TSaveFile::Read(SavePath()), bytes) << "kept until the story writes the next";
        PlayToTheEnd(game, next);
        if (test.next == "b.mle") {
            EXPECT_EQ(TSaveFile::Read(SavePath()), bytes) << "the resumed file start differs";
        } else {
            EXPECT_EQ(TSaveGame::Decode(TSaveFile::Read(SavePath())).ParamValues,
                      (std::vector<std::int32_t>{6, 1}))
                << "begun anew, then saved at b.mle";
        }
    }
}

// Ticked in the middle of a file, the switch saves that file's start at once, as the record has
// it; the story is not asked for anything.
TEST_F(Progress, TickingTheSwitchSavesTheFileBeingPlayedAtOnce) {
    TGame game;
    game.Write("title.mle", "<ml_event><parmset n 5 0></ml_event><fileread a.mle>");
    game.Write("a.mle", "<ml_event><parmadd n 1 0><meswinon>まつ<clickwait></ml_event>"
                        "<fileread end>");
    Make(game);
    game.Main().StartStory();
    ASSERT_TRUE(TGame::WaitFor([&] { return game.Main().Record->Story.MessageBusy.load(); }));
    EXPECT_FALSE(TSaveFile::Exists(SavePath()));
    game.Main().Progress->SaveSwitch->trigger();
    game.Main().Progress->Flush();
    const TSaveGame save = TSaveGame::Decode(TSaveFile::Read(SavePath()));
    EXPECT_EQ(save.NextFile, "a.mle");
    EXPECT_EQ(save.ParamValues, std::vector<std::int32_t>{5}) << "as a.mle began, not as now";
}

// Windows are put back by their frames where they stood, and left to the window manager when the
// save has them far off every screen or never placed.
TEST_F(Progress, WindowsArePutBackWhereTheyStoodWhenThatIsOnAScreen) {
    SetSwitch(true);
    TGame game;
    WriteStory(game);
    struct Case {
        const char *what;
        TWindowPlace main, message;
        bool mainBack, messageBack;
    };
    const Case cases[] = {
        {"both on screen", {true, 40, 50}, {true, 200, 300}, true, true},
        {"far off every screen", {true, 5000, 5000}, {true, -4000, 30}, false, false},
        {"the message window never placed", {true, 60, 70}, {}, true, false},
        {"mostly on the screen, or mostly off it", {true, 300, 80}, {true, 600, 80}, true, false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        TSaveGame save;
        save.NextFile = "b.mle";
        save.MainPlace = test.main;
        save.MessagePlace = test.message;
        TSaveFile::Write(SavePath(), save.Encode());
        Make(game);
        TDorazuMain &main = game.Main();
        TMessageWindow &window = *game.Forms->MessageWindow;
        const QPoint mainBefore = main.frameGeometry().topLeft();
        const QPoint windowBefore = window.frameGeometry().topLeft();
        Answer("Continue");
        ASSERT_EQ(main.Progress->StartFile(), "b.mle");
        EXPECT_EQ(main.frameGeometry().topLeft(),
                  test.mainBack ? QPoint(test.main.X, test.main.Y) : mainBefore);
        EXPECT_EQ(window.frameGeometry().topLeft(),
                  test.messageBack ? QPoint(test.message.X, test.message.Y) : windowBefore);
        // Saved again, a window put back keeps its place; one never placed still has none.
        PlayToTheEnd(game, "b.mle");
        const TSaveGame again = TSaveGame::Decode(TSaveFile::Read(SavePath()));
        if (test.mainBack) {
            EXPECT_EQ(again.MainPlace, test.main);
        }
        if (test.messageBack) {
            EXPECT_EQ(again.MessagePlace, test.message);
        }
        if (!test.message.Placed) {
            EXPECT_FALSE(again.MessagePlace.Placed);
        }
    }
}

// The configuration's choices are the player's from one start to the next, once changed; merely
// opening the dialog writes nothing. A save's own choices give way to newer remembered ones.
TEST_F(Progress, TheConfigurationsChoicesAreRememberedOnceChanged) {
    TGame game;
    game.Write("title.mle", "<fileread end>");
    Make(game);
    game.Main().menu_config->trigger();
    game.Forms->Config->hide();
    Make(game);
    EXPECT_EQ(Files(ScratchHome()), std::vector<std::string>{}) << "nothing written yet";

    ChooseFont(*game.Forms->Config->ComboBox1, "IPAMincho");
    ChooseFont(*game.Forms->Config->ComboBox2, "IPAGothic");
    game.Forms->Config->CheckBox1->click();
    Make(game);
    TDorazuMain &main = game.Main();
    EXPECT_EQ(main.MainMessage->TextFont.Font.family(), "IPAMincho");
    EXPECT_EQ(game.Forms->MessageWindow->WinMessage->TextFont.Font.family(), "IPAMincho");
    EXPECT_EQ(main.PostLetter->TextFont.Font.family(), "IPAGothic");
    EXPECT_FALSE(main.Record->Settings.MessageWindowOn);
    EXPECT_FALSE(game.Forms->Config->CheckBox1->isChecked());

    SetSwitch(true);
    TSaveGame save;
    save.NextFile = "title.mle";
    save.Settings = {"IPAGothic", "IPAMincho", "IPAGothic", true};
    TSaveFile::Write(SavePath(), save.Encode());
    Make(game);
    Answer("Continue");
    ASSERT_EQ(game.Main().Progress->StartFile(), "title.mle");
    EXPECT_EQ(game.Main().MainMessage->TextFont.Font.family(), "IPAMincho") << "remembered";
    EXPECT_EQ(game.Main().Writeing->TextFont.Font.family(), "IPAGothic") << "the save's own";
    EXPECT_FALSE(game.Main().Record->Settings.MessageWindowOn) << "remembered";
}

// A save that can't be written is told once, however many files follow, and the story goes on.
TEST_F(Progress, AFailedSaveIsToldOnceAndTheStoryGoesOn) {
    SetSwitch(true);
    TGame game;
    WriteStory(game);
    const fs::path saves = fs::path(SavePath()).parent_path();
    fs::create_directories(saves.parent_path());
    std::ofstream(saves).put('x'); // the saves' folder can't be made
    Make(game);
    PlayToTheEnd(game, game.Main().Progress->StartFile());
    EXPECT_EQ(game.Main().Record->Story.ParamValues[0], 16);
    const auto told = [&] { return game.Main().findChildren<QMessageBox *>("SaveFailed").size(); };
    ASSERT_TRUE(TGame::WaitFor([&] { return told() >= 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(told(), 1);
    EXPECT_TRUE(game.Main()
                    .findChild<QMessageBox *>("SaveFailed")
                    ->text()
                    .startsWith(TProgressSave::FailedLead));
}

} // namespace
