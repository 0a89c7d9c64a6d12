// The program's command line: what each option does to the story, played through the game's own
// start-up in a running application, and each bad use with its message and exit status, also from
// the real program. And the platform chosen on a Wayland desktop.

#include "cmdline.h"
#include "euc.h"
#include "forms.h"
#include "scenario_dir.h"
#include "storyrun.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <sys/stat.h>

#include <functional>

namespace {

// Written by its bytes: the name may be no text.
void Picture(const TScenarioDir &dir, const std::string &name, QColor colour) {
    QImage picture(QSize(630, 401), QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    dir.WriteBytes(name, bytes.toStdString());
}

// Options as the program reads them from its command line, as the process hands it over.
TStartOptions ProcessOptions(const QList<QByteArray> &arguments) {
    const TCommandLine commandLine(QList<QByteArray>{"qmb1"} + arguments);
    EXPECT_FALSE(commandLine.Exit)
        << arguments.join(' ').toStdString() << ": " << commandLine.Exit->Errors.toStdString();
    return commandLine.Options;
}

QList<QByteArray> Bytes(const QStringList &arguments) {
    QList<QByteArray> bytes;
    for (const QString &argument : arguments)
        bytes << argument.toUtf8();
    return bytes;
}

TStartOptions Options(const QStringList &arguments) {
    return ProcessOptions(Bytes(arguments));
}

// What a run of the game left: the exit status, the boxes shown, and what the check saw.
struct TRun {
    int Status = -1;
    QStringList Boxes;
    bool Done = false;
};

// Runs the game's start-up with the options until done() holds of the forms (or 10 s went by),
// then quits as the player does, with "Exit". Message boxes are answered as they come up.
TRun Play(const TStartOptions &options, const std::function<bool(TForms &)> &done) {
    TRun run;
    QTimer answerer;
    answerer.setInterval(5);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("answered").toBool()) return;
        box->setProperty("answered", true);
        run.Boxes << box->text();
        box->button(QMessageBox::Ok)->click();
    });
    answerer.start();
    QTimer looker;
    run.Status = RunGame(options, [&](TForms &forms) {
        looker.setInterval(5);
        QObject::connect(&looker, &QTimer::timeout,
                         [&run, &forms, &looker, &done, started = 0]() mutable {
                             run.Done = done(forms);
                             if (run.Done || ++started > 2000) {
                                 looker.stop();
                                 forms.Main->FileMenuQuit->trigger();
                             }
                         });
        looker.start();
    });
    return run;
}

bool Ended(TForms &forms) {
    return forms.Main->Story && forms.Main->Story->isFinished();
}

std::int32_t Parameter(const TDorazuMain &main, const std::string &name) {
    const auto &names = main.Record->Story.ParamNames;
    for (size_t at = 0; at < names.size(); ++at)
        if (names[at] == name) return main.Record->Story.ParamValues[at];
    return 0;
}

TEST(CommandLine, EachOptionReachesTheStory) {
    TScenarioDir dir;
    // The fixed pictures too: no box says one is missing, so all came from the folder.
    Picture(dir, "shuter01.bmp", Qt::gray);
    Picture(dir, "mesback.bmp", Qt::darkBlue);
    Picture(dir, "red.bmp", QColor(200, 0, 0));
    Picture(dir, "green.bmp", QColor(0, 200, 0));
    dir.Write("title.mle", "<ml_event><picture red.bmp></ml_event><fileread end>");
    dir.Write("other.mle", "<ml_event><picture green.bmp></ml_event><fileread end>");
    dir.Write("flags.mle", "<ml_event><flagif met><picture green.bmp></flagif>"
                           "<flagunless met><picture red.bmp></flagunless>"
                           "<parmge count 7><picture green.bmp></parmge></ml_event><fileread end>");
    const QByteArray folder = QByteArray::fromStdString(dir.Path.string());
    // The same scenario in a folder whose name is no UTF-8: on Linux a name is bytes.
    TScenarioDir elsewhere; // the game runs from here
    const std::filesystem::path latin = elsewhere.Path / "lat\xE9in";
    std::filesystem::copy(dir.Path, latin, std::filesystem::copy_options::recursive);

    struct Case {
        const char *what;
        QList<QByteArray> arguments;
        QColor shown; // the screen's picture when the story has ended
    };
    const Case cases[] = {
        {"no option: title.mle", {folder}, QColor(200, 0, 0)},
        {"--start: the chain begins at the file",
         {"--start", "other.mle", folder},
         QColor(0, 200, 0)},
        {"--set: a flag seen by a condition, the name lowered as a tag's",
         {"--start", "flags.mle", "--set", "MET=1", folder},
         QColor(0, 200, 0)},
        {"--set: a parameter seen by a comparison",
         {"--start", "flags.mle", "--set", "met=0", "--set", "count=+7", folder},
         QColor(0, 200, 0)},
        {"--set: a flag set to 0",
         {"--start", "flags.mle", "--set", "met=0", folder},
         QColor(200, 0, 0)},
        {"a folder whose name is no UTF-8", {latin.c_str()}, QColor(200, 0, 0)},
        {"--start in that folder, given before it",
         {"--start", "other.mle", latin.c_str()},
         QColor(0, 200, 0)},
    };
    // The folder is found from anywhere: the game runs from elsewhere.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::current_path(elsewhere.Path);
        QColor shown;
        const TRun run = Play(ProcessOptions(c.arguments), [&](TForms &forms) {
            if (!Ended(forms)) return false;
            shown = forms.Main->MainScreen->Picture.pixelColor(5, 5);
            return true;
        });
        EXPECT_EQ(run.Status, 0);
        EXPECT_TRUE(run.Done);
        EXPECT_TRUE(run.Boxes.isEmpty()) << run.Boxes.join('\n').toStdString();
        EXPECT_EQ(shown, c.shown);
    }
    // No folder: the working directory's scenario, as always, whatever its name.
    for (const std::filesystem::path &working : {dir.Path, latin}) {
        SCOPED_TRACE(working.string());
        std::filesystem::current_path(working);
        QColor shown;
        const TRun run = Play(Options({}), [&](TForms &forms) {
            if (!Ended(forms)) return false;
            shown = forms.Main->MainScreen->Picture.pixelColor(5, 5);
            return true;
        });
        EXPECT_EQ(run.Status, 0);
        EXPECT_TRUE(run.Boxes.isEmpty()) << run.Boxes.join('\n').toStdString();
        EXPECT_EQ(shown, QColor(200, 0, 0));
    }
}

// --set you= and me= give the two names before the story runs: a later file started with --start
// shows <you> and <me> as the story, having passed its <setyou> and <setme>, would.
TEST(CommandLine, TheTwoNamesSetReachALaterFile) {
    TScenarioDir dir;
    dir.Write("title.mle", "<ml_event><setyou>ゆき</setyou><setme>はるか</setme></ml_event>"
                           "<fileread letter2.mle>");
    dir.Write("letter2.mle", "<ml_event>「<you>へ、<me>より」</ml_event><fileread end>");
    const QString folder = QString::fromStdString(dir.Path.string());
    const std::string wanted = Euc("「ゆきへ、はるかより」");
    struct Case {
        QStringList arguments;
        std::string shown; // on the page in view
    };
    const Case cases[] = {
        {{"--start", "letter2.mle", "--set", "you=ゆき", "--set", "ME=はるか", folder}, wanted},
        {{folder}, wanted}, // the story itself, from its first file
        // Without, the names a story starts with, which the story itself has changed by then.
        {{"--start", "letter2.mle", folder}, Euc("「あなたへ、わたしより」")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        std::string page;
        const TRun run = Play(Options(c.arguments), [&](TForms &forms) {
            page = forms.Main->Record->Scene.Page;
            return page.find(Euc("」")) != std::string::npos;
        });
        EXPECT_TRUE(run.Done) << page;
        EXPECT_EQ(page, c.shown);
        std::filesystem::current_path(dir.Path);
    }
}

TEST(CommandLine, TheSameSeedGivesTheSameDice) {
    TScenarioDir dir;
    Picture(dir, "red.bmp", QColor(200, 0, 0));
    dir.Write("title.mle", "<ml_event><parmset a 0 1000000><parmset b 0 1000000>"
                           "<picture red.bmp></ml_event><fileread end>");
    const auto dice = [&](const QStringList &seed) {
        std::pair<std::int32_t, std::int32_t> values;
        const TRun run = Play(Options(seed), [&](TForms &forms) {
            if (!Ended(forms)) return false;
            values = {Parameter(*forms.Main, "a"), Parameter(*forms.Main, "b")};
            return true;
        });
        EXPECT_TRUE(run.Done);
        std::filesystem::current_path(dir.Path);
        return values;
    };
    TQMBRandom random;
    random.Seed(4000000000u);
    const std::int32_t first = random.Next(1000000);
    const std::int32_t second = random.Next(1000000);
    EXPECT_EQ(dice({"--seed", "4000000000"}), std::make_pair(first, second));
    EXPECT_EQ(dice({"--seed", "4000000000"}), std::make_pair(first, second));
    EXPECT_NE(dice({"--seed", "17"}), std::make_pair(first, second));
}

// "はじめから" begins the run again as the command line asked for it: at --start's file, with the
// --set values and the --seed dice, not at "title.mle" with nothing set.
TEST(CommandLine, ARestartBeginsAgainAsTheCommandLineAsked) {
    TScenarioDir dir;
    Picture(dir, "red.bmp", QColor(200, 0, 0));
    Picture(dir, "green.bmp", QColor(0, 200, 0));
    dir.Write("title.mle", "<ml_event><picture red.bmp></ml_event><fileread end>");
    dir.Write("flags.mle", "<ml_event><parmset dice 0 1000000><flagunless met>"
                           "<picture red.bmp></flagunless><parmge count 7><picture green.bmp>"
                           "</parmge></ml_event><fileread end>");
    const QString folder = QString::fromStdString(dir.Path.string());
    struct TSeen {
        QColor Shown;
        std::int32_t Dice = 0, Count = 0;
    };
    std::vector<TSeen> runs;
    bool restarted = false;
    const TRun run =
        Play(Options({"--start", "flags.mle", "--set", "met=1", "--set", "count=7", "--seed", "17",
                      folder}),
             [&](TForms &forms) {
                 TDorazuMain &main = *forms.Main;
                 if (!Ended(forms) || (!runs.empty() && !restarted)) return false;
                 runs.push_back({main.MainScreen->Picture.pixelColor(5, 5), Parameter(main, "dice"),
                                 Parameter(main, "count")});
                 if (runs.size() == 2) return true;
                 QObject::connect(main.StoryRun, &TStoryRun::Restarted, [&] { restarted = true; });
                 main.findChild<QAction *>("menu_restart")->trigger();
                 return false;
             });
    EXPECT_EQ(run.Status, 0);
    ASSERT_TRUE(run.Done);
    ASSERT_EQ(runs.size(), 2u);
    TQMBRandom random;
    random.Seed(17);
    const std::int32_t dice = random.Next(1000000);
    for (const TSeen &seen : runs) {
        EXPECT_EQ(seen.Shown, QColor(0, 200, 0));
        EXPECT_EQ(seen.Count, 7);
        EXPECT_EQ(seen.Dice, dice);
    }
}

// Told before any window of the game opens, in a box and on stderr alike. A link out of the
// folder is told in the folder rule's words; the tools' tests show them saying the same.
TEST(CommandLine, AFolderTheStoryCanNotStartInIsToldAndEndsWithStatusTwo) {
    TScenarioDir dir;
    dir.Write("other.mle", "<fileread end>");
    const QString folder = QString::fromStdString(dir.Path.string());
    TScenarioDir outside;
    outside.Write("title.mle", "<fileread end>");
    // Folders that hold a title.mle the story can't start with, or a fixed picture from elsewhere.
    for (const char *inner : {"folder", "fifo", "linked", "paper"})
        std::filesystem::create_directory(dir.Path / inner);
    std::filesystem::create_directory(dir.Path / "folder/title.mle");
    ASSERT_EQ(::mkfifo((dir.Path / "fifo/title.mle").c_str(), 0600), 0);
    std::filesystem::create_symlink(outside.Path / "title.mle", dir.Path / "linked/title.mle");
    dir.Write("paper/title.mle", "<fileread end>");
    std::filesystem::create_symlink(outside.Path / "title.mle", dir.Path / "paper/footer.bmp");
    const QString target =
        QString::fromStdString(std::filesystem::canonical(outside.Path / "title.mle").string());
    const QString rule = ", outside the scenario folder; a scenario reads files only inside its "
                         "folder";
    struct Case {
        QStringList arguments;
        QString told; // in the box and on stderr
    };
    const Case cases[] = {
        {{folder + "/missing"}, "No scenario folder " + folder + "/missing"},
        {{folder}, "No \"title.mle\" in " + folder},
        {{"--start", "nothere.mle", folder}, "No \"nothere.mle\" in " + folder},
        {{folder + "/folder"}, "\"title.mle\" in " + folder + "/folder is not a regular file"},
        {{folder + "/fifo"}, "\"title.mle\" in " + folder + "/fifo is not a regular file"},
        {{folder + "/linked"}, "'title.mle' leads through a link to " + target + rule},
        {{folder + "/paper"}, "'footer.bmp' leads through a link to " + target + rule},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        testing::internal::CaptureStderr();
        const TRun run = Play(Options(c.arguments), [](TForms &) { return true; });
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(run.Status, 2);
        ASSERT_EQ(run.Boxes.size(), 1);
        EXPECT_TRUE(run.Boxes.front().startsWith(c.told)) << run.Boxes.front().toStdString();
        // The offscreen platform may add lines of its own.
        EXPECT_EQ(errors.substr(0, errors.find('\n') + 1),
                  ("qmb1: " + run.Boxes.front() + "\n").toStdString());
    }
    // With a first file named, title.mle is not needed.
    const TRun run = Play(Options({"--start", "other.mle", folder}), Ended);
    EXPECT_EQ(run.Status, 0);
    EXPECT_TRUE(run.Done);
}

TEST(CommandLine, ReadsEachOptionAsGiven) {
    const TCommandLine commandLine({"qmb1", "--seed", "0", "--set", "Ａ=1", "--set",
                                    "b=-2147483648", "--start", "first.mle", "-platform",
                                    "offscreen", "--watch", "story"});
    ASSERT_FALSE(commandLine.Exit) << commandLine.Exit->Errors.toStdString();
    const TStartOptions &options = commandLine.Options;
    EXPECT_EQ(options.Folder, "story");
    EXPECT_EQ(options.StartFile, "first.mle");
    EXPECT_EQ(options.Seed, 0u);
    EXPECT_TRUE(options.Watch);
    const std::vector<std::pair<std::string, std::int32_t>> settings{
        {"\xA3\xC1", 1}, {"b", -2147483647 - 1}}; // "Ａ" in EUC-JP, kept as the scanner keeps it
    EXPECT_EQ(options.Settings, settings);
    EXPECT_FALSE(options.YouName);
    EXPECT_FALSE(options.MeName);
    // The names are text, not numbers, and no parameter of that name.
    const TCommandLine names({"qmb1", "--set", "you=Yuki 雪", "--set", "Me=42", "--set", "you2=1"});
    ASSERT_FALSE(names.Exit) << names.Exit->Errors.toStdString();
    EXPECT_EQ(names.Options.YouName, std::optional<std::string>("Yuki \xC0\xE3"));
    EXPECT_EQ(names.Options.MeName, std::optional<std::string>("42"));
    EXPECT_EQ(names.Options.Settings, (std::vector<std::pair<std::string, std::int32_t>>{
                                          {"you2", 1}}));

    const TCommandLine plain({"qmb1"});
    ASSERT_FALSE(plain.Exit);
    EXPECT_TRUE(plain.Options.Folder.isEmpty()) << "the working directory";
    EXPECT_EQ(plain.Options.StartFile, "title.mle");
    EXPECT_FALSE(plain.Options.Seed) << "seeded from the clock";
    EXPECT_FALSE(plain.Options.Watch);
    EXPECT_TRUE(plain.Options.Settings.empty());
}

// Each bad use, as the program reads it and as the real program ends on it. The program runs
// with the X11 platform and no display: had it made a window, it would have failed otherwise.
TEST(CommandLine, EachBadUseShowsTheUsageAndEndsWithStatusTwo) {
    TScenarioDir dir; // its "out.mle" leads out of it
    std::filesystem::create_symlink("/etc/passwd", dir.Path / "out.mle");
    const QString folder = QString::fromStdString(dir.Path.string());
    struct Case {
        QStringList arguments;
        QString told;
    };
    const Case cases[] = {
        {{"--bogus"}, "qmb1: Unknown option 'bogus'."},
        {{"--set", "met"}, "qmb1: --set: 'met' is not NAME=VALUE"},
        {{"--set", "=1"}, "qmb1: --set: '' is no parameter name"},
        {{"--set", "two words=1"}, "qmb1: --set: 'two words' is no parameter name"},
        {{"--set", "met=yes"}, "qmb1: --set: 'yes' is not a number"},
        {{"--set", "met=2147483648"}, "qmb1: --set: '2147483648' is not a number"},
        {{"--set", "met=+-1"}, "qmb1: --set: '+-1' is not a number"},
        {{"--set", "you=雪😀"}, "qmb1: --set: '雪😀' holds a character the game can't show"},
        {{"--set", "me=" + QString(4097, 'a')},
         "qmb1: --set: the name 'me' is longer than 4096 bytes"},
        {{"--seed", "twelve"}, "qmb1: --seed: 'twelve' is not a number from 0 to 4294967295"},
        {{"--seed", "-1"}, "qmb1: --seed: '-1' is not a number from 0 to 4294967295"},
        {{"--seed"}, "qmb1: Missing value after '--seed'."},
        {{"one", "two"}, "qmb1: more than one scenario folder: one two"},
        {{"--start", "../x"},
         "qmb1: --start: '../x' has a '..' part; a scenario reads files only inside its folder"},
        {{"--start", "/etc/passwd", "."},
         "qmb1: --start: '/etc/passwd' is an absolute name; a scenario reads files only inside "
         "its folder"},
        {{"--start", "out.mle", folder},
         "qmb1: --start: 'out.mle' leads through a link to /etc/passwd, outside the scenario "
         "folder; a scenario reads files only inside its folder"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const TCommandLine commandLine(Bytes(QStringList{"qmb1"} + c.arguments));
        ASSERT_TRUE(commandLine.Exit);
        EXPECT_EQ(commandLine.Exit->Status, 2);
        EXPECT_TRUE(commandLine.Exit->Output.isEmpty());
        EXPECT_EQ(commandLine.Exit->Errors, QString(c.told) + "\n" + TCommandLine::Usage());

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.insert("QT_QPA_PLATFORM", "xcb");
        program.setProcessEnvironment(environment);
        program.start(QMB1_PATH, c.arguments);
        ASSERT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 2);
        EXPECT_EQ(program.readAllStandardOutput(), "");
        EXPECT_EQ(QString::fromLocal8Bit(program.readAllStandardError()), commandLine.Exit->Errors);
    }
}

TEST(CommandLine, HelpAndVersionGoToStdout) {
    struct Case {
        QStringList arguments;
        QString output;
    };
    const Case cases[] = {
        {{"--help"}, TCommandLine::Usage()},
        {{"-h"}, TCommandLine::Usage()},
        {{"--version", "--bogus-too"}, TCommandLine::Version()},
    };
    EXPECT_TRUE(TCommandLine::Version().startsWith("qmb1 0.83 (Lunaletta "));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        environment.insert("QT_QPA_PLATFORM", "xcb");
        program.setProcessEnvironment(environment);
        program.start(QMB1_PATH, c.arguments);
        ASSERT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitCode(), c.arguments.contains("--bogus-too") ? 2 : 0);
        if (program.exitCode() == 0) {
            EXPECT_EQ(QString::fromLocal8Bit(program.readAllStandardOutput()), c.output);
            EXPECT_EQ(program.readAllStandardError(), "");
        }
    }
}

TEST(CommandLine, RunsThroughXWaylandUnlessThePlayerChoseAPlatform) {
    struct Case {
        const char *wayland;  // WAYLAND_DISPLAY, null: unset
        const char *platform; // QT_QPA_PLATFORM, null: unset
        const char *chosen;   // QT_QPA_PLATFORM after the choice, null: unset
    };
    const Case cases[] = {
        {"wayland-0", nullptr, "xcb"},
        {"wayland-0", "", "xcb"},
        {"wayland-0", "wayland", "wayland"},
        {"wayland-0", "offscreen", "offscreen"},
        {nullptr, nullptr, nullptr},
        {nullptr, "wayland", "wayland"},
        {"", nullptr, nullptr},
    };
    const QByteArray kept = qgetenv("QT_QPA_PLATFORM");
    const bool hadWayland = qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    const QByteArray keptWayland = qgetenv("WAYLAND_DISPLAY");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.wayland ? c.wayland : "(unset)") + " " +
                     (c.platform ? c.platform : "(unset)"));
        const auto set = [](const char *name, const char *value) {
            if (value)
                qputenv(name, value);
            else
                qunsetenv(name);
        };
        set("WAYLAND_DISPLAY", c.wayland);
        set("QT_QPA_PLATFORM", c.platform);
        EXPECT_EQ(TCommandLine::Platform(c.wayland, c.platform),
                  QByteArray(c.chosen ? c.chosen : ""));
        TCommandLine::ChoosePlatform();
        EXPECT_EQ(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"), c.chosen || c.platform);
        EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray(c.chosen ? c.chosen : ""));
    }
    qputenv("QT_QPA_PLATFORM", kept);
    if (hadWayland)
        qputenv("WAYLAND_DISPLAY", keptWayland);
    else
        qunsetenv("WAYLAND_DISPLAY");
}

} // namespace
