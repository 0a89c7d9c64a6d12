// The game, the play-tester and the checker agree: for each mistake that ends the story run, the
// game's engine, qmb-play and qmb-lint name the same file and line, and neither tool falls over.
// For a file the game would read through a link out of the scenario folder, the game itself and
// both tools refuse it in the same words, and none of them opens anything outside.

#include "bitmap.h"
#include "run_command.h"
#include "scenario_dir.h"
#include "scripted_player.h"
#include "unreadable_file.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

// Put in front of each tool's command line: for root, one that takes away the capabilities that
// override read permissions, so that a file of mode 0 is unreadable to the tool as well.
std::string Wrapper;

// Runs the tool on the folder, as an author would from a shell.
TCommandRun Tool(const char *program, const std::string &arguments,
                 const std::filesystem::path &folder) {
    return RunCommand(Wrapper + std::string(program) + " '" + folder.string() + "' " + arguments +
                      " 2>/dev/null");
}

// "file:line" at the start of an error message; empty when it names no line.
std::string Place(const std::string &message) {
    std::smatch match;
    static const std::regex place(R"(^([^: ]+):(\d+):)");
    return std::regex_search(message, match, place) ? match[1].str() + ":" + match[2].str() : "";
}

// The files a case is made of, written to a fresh folder.
struct TCase {
    const char *What;
    std::vector<std::pair<std::string, std::string>> Files; // name, UTF-8 text
    const char *Place;                                      // "file:line" all three name
};

void CheckAgreement(const TCase &c, const TScenarioDir &dir) {
    SCOPED_TRACE(c.What);
    // The game's engine, with a player who answers everything and the game's picture reader.
    TScriptedPlayer player;
    player.PictureLoads = [](const std::string &file) {
        QImage picture;
        return LoadBitmap(file, picture);
    };
    player.PlayStory();
    const std::string game = player.Transcript().back();
    ASSERT_EQ(game.rfind("error ", 0), 0u) << game;
    EXPECT_EQ(Place(game.substr(6)), c.Place) << game;

    const TCommandRun play = Tool(QMB_PLAY, "", dir.Path);
    EXPECT_EQ(play.Status, 1) << play.Output;
    std::smatch match;
    const std::string last = play.Output.substr(play.Output.rfind("{\"type\""));
    ASSERT_TRUE(std::regex_search(last, match, std::regex(R"("message":"([^"]*))"))) << last;
    EXPECT_EQ(Place(match[1].str()), c.Place) << last;

    const TCommandRun lint = Tool(QMB_LINT, "", dir.Path);
    EXPECT_EQ(lint.Status, 2) << lint.Output;
    std::set<std::string> errors;
    const std::regex error(R"(^([^:\n]+:\d+):\d+: error: )", std::regex::multiline);
    for (auto at = std::sregex_iterator(lint.Output.begin(), lint.Output.end(), error);
         at != std::sregex_iterator(); ++at)
        errors.insert((*at)[1].str());
    EXPECT_EQ(errors, std::set<std::string>{c.Place}) << lint.Output;
}

TEST(Agreement, TheGameAndBothToolsNameTheSameFileAndLine) {
    std::string nested = "<ml_event>\n<flagset x>\n\n\n";
    for (int level = 0; level < 201; ++level)
        nested += "<flagif x>\n";
    for (int level = 0; level < 201; ++level)
        nested += "</flagif>";
    nested += "</ml_event><fileread end>";
    const TCase cases[] = {
        {"a header picture that is missing",
         {{"title.mle", "<ml_receive>\n<title>手紙</title>\nはじめ\n<header nohead.bmp>\n"
                        "</ml_receive><fileread end>"}},
         "title.mle:4"},
        {"an item that is no number, lines below its select",
         {{"title.mle", "<ml_event>\n\n\n\n<select a>\n<item 1>一</item>\n<item two>二</item>\n"
                        "</select></ml_event><fileread end>"}},
         "title.mle:7"},
        {"201 nested areas", {{"title.mle", nested}}, "title.mle:205"},
        {"a file that includes itself",
         {{"title.mle", "<ml_event><include self.mle></ml_event><fileread end>"},
          {"self.mle", "<ml_event>\nあ\n<include self.mle>\n</ml_event>"}},
         "self.mle:3"},
        {"an include that leaves the folder",
         {{"title.mle", "<ml_event>\n\n<include ../outside.mle></ml_event><fileread end>"}},
         "title.mle:3"},
        {"an absolute picture name",
         {{"title.mle", "<ml_event>\n<picture /etc/hostname></ml_event><fileread end>"}},
         "title.mle:2"},
        {"a fileread inside an event to a file that is missing",
         {{"title.mle", "<ml_event>\nあ\n<fileread gone.mle>\n</ml_event>"}},
         "title.mle:3"},
        {"a script file named in other letters",
         {{"title.mle", "<ml_event>\n<include Part2.mle></ml_event><fileread end>"},
          {"Part2.mle", "<ml_event>二</ml_event>"}},
         "title.mle:2"},
        {"a script file over the size limit",
         {{"title.mle", "<ml_event>\nあ\n<include big.mle></ml_event><fileread end>"},
          {"big.mle", std::string(16 * 1024 * 1024 + 1, ' ')}},
         "title.mle:3"},
    };
    for (const TCase &c : cases) {
        TScenarioDir dir;
        for (const auto &[name, text] : c.Files)
            dir.Write(name, text);
        QImage paper(8, 8, QImage::Format_RGB32);
        paper.fill(Qt::white);
        for (const char *picture : {"header.bmp", "footer.bmp"})
            paper.save(QString::fromStdString((dir.Path / picture).string()), "BMP");
        CheckAgreement(c, dir);
    }
}

// 5,000 files, each including the next: the game stops at the nesting limit, and both tools say
// so at the same place instead of running out of stack.
TEST(Agreement, ADeepChainOfIncludesStopsAtTheLimitEverywhere) {
    TScenarioDir dir;
    dir.Write("title.mle", "<ml_event><include f1.mle></ml_event><fileread end>");
    for (int file = 1; file <= 5000; ++file)
        dir.Write("f" + std::to_string(file) + ".mle",
                  "<ml_event><include f" + std::to_string(file + 1) + ".mle></ml_event>");
    dir.Write("f5001.mle", "<ml_event>底</ml_event>");
    CheckAgreement({"5,000 includes deep", {}, "f200.mle:1"}, dir);
    const TCommandRun allPaths = Tool(QMB_PLAY, "--all-paths", dir.Path);
    EXPECT_EQ(allPaths.Status, 1);
    EXPECT_NE(allPaths.Output.find("\"error\":\"f200.mle:1: include f201.mle: areas and included "
                                   "files are nested more than 200 deep\""),
              std::string::npos);
}

// A title.mle that shows nothing ends the game with "came back without showing anything"; the
// game names the file, no line, and the checker the file's first line.
TEST(Agreement, AChainThatShowsNothingIsAnErrorEverywhere) {
    const char *titles[] = {"", "ただの文字", "<ml_event><flagset a></ml_event>",
                            "<ml_event></ml_event><fileread quiet.mle>"};
    for (const char *title : titles) {
        SCOPED_TRACE(title);
        TScenarioDir dir;
        dir.Write("title.mle", title);
        dir.Write("quiet.mle", "<ml_event><bgm a.mid></ml_event><fileread title.mle>");
        TScriptedPlayer player;
        player.PlayStory();
        EXPECT_EQ(player.Transcript().back().rfind(
                      "error title.mle: the story came back to this file without showing", 0),
                  0u)
            << player.Transcript().back();
        const TCommandRun lint = Tool(QMB_LINT, "", dir.Path);
        EXPECT_EQ(lint.Status, 2);
        EXPECT_NE(lint.Output.find("title.mle:1:1: error: the story comes back to this file "
                                   "without showing anything"),
                  std::string::npos)
            << lint.Output;
    }
}

// A script file that can't be read for its permissions: the game names the include's line, and
// so do both tools. Root reads it all the same, so the test takes that away from itself and, with
// setpriv, from the tools; without a way to do so it is skipped.
TEST(Agreement, AnUnreadableScriptIsAnErrorAtTheSameLine) {
    TScenarioDir dir;
    dir.Write("title.mle", "<ml_event>\nあ\n<include locked.mle></ml_event><fileread end>");
    dir.Write("locked.mle", "<ml_event>中</ml_event>");
    TUnreadableFile locked(dir.Path / "locked.mle");
    if (locked.Readable()) GTEST_SKIP() << "this process reads files whatever their permissions";
    if (::geteuid() == 0) {
        Wrapper = "setpriv --inh-caps=-all --bounding-set=-dac_override,-dac_read_search ";
        if (std::system((Wrapper + "test -r locked.mle 2>/dev/null || exit 3").c_str()) != 3 << 8) {
            Wrapper.clear();
            GTEST_SKIP() << "setpriv can't take the capabilities away from the tools";
        }
    }
    CheckAgreement({"a script file that can't be read", {}, "title.mle:3"}, dir);
    Wrapper.clear();
}

// The calls that open a file, as strace names them; the checks a name goes through (a look at
// the link, its target resolved) open nothing and are let be.
const char *const OpenCalls = "trace=open,openat,openat2,creat";

// The files a strace log says a program opened or tried to, each as the folder it ran in would
// resolve it: a relative name from there, through any link.
std::vector<std::filesystem::path> Opened(const std::filesystem::path &log,
                                          const std::filesystem::path &folder) {
    std::vector<std::filesystem::path> files;
    std::ifstream lines(log);
    static const std::regex call(R"re((?:open|openat|openat2|creat)\((?:AT_FDCWD, )?"([^"]*)")re");
    std::smatch match;
    for (std::string line; std::getline(lines, line);) {
        if (!std::regex_search(line, match, call)) continue;
        const std::filesystem::path file = match[1].str();
        std::error_code failure;
        files.push_back(std::filesystem::weakly_canonical(folder / file, failure));
    }
    return files;
}

// The game's start-up on the folder, under strace. On a folder it refuses it tells the player in
// a box and waits for the answer: its line on stderr is what the test looks at, and then it is
// ended with strace, in a process group of their own (strace writes its log line by line).
// Gives that line without the program's name; empty when none came.
std::string GameRefusal(const std::filesystem::path &folder, const std::filesystem::path &log) {
    QProcess game;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    game.setProcessEnvironment(environment);
    game.setWorkingDirectory(QString::fromStdString(folder.string()));
    game.setChildProcessModifier([] { ::setpgid(0, 0); });
    game.start("strace", {"-f", "-qq", "-e", OpenCalls, "-o", QString::fromStdString(log.string()),
                          QMB1_PATH, QString::fromStdString(folder.string())});
    std::string errors, told;
    for (int waited = 0; told.empty() && game.state() != QProcess::NotRunning && waited < 300;
         ++waited) {
        game.waitForReadyRead(100);
        errors += game.readAllStandardError().toStdString();
        for (size_t start = 0, end; (end = errors.find('\n', start)) != std::string::npos;
             start = end + 1)
            if (errors.compare(start, 6, "qmb1: ") == 0) {
                told = errors.substr(start + 6, end - start - 6);
                break;
            }
    }
    if (game.processId() > 0) ::kill(-pid_t(game.processId()), SIGKILL);
    game.waitForFinished(10000);
    return told;
}

// Each file the game opens without a script naming it, and the story's first file, made a link
// to a sound file outside the folder: the game does not start, qmb-play and qmb-lint stop with an
// error, all three in the folder rule's words, and none of them opened a file outside.
TEST(Agreement, AFileLinkedFromOutsideTheFolderIsRefusedEverywhereAndNeverOpened) {
    ASSERT_EQ(std::system("strace -o /dev/null true"), 0)
        << "strace is needed to see which files the programs open (scripts/install-deps.sh)";
    // The story shows every kind of page, so each of the files would be read along it.
    const std::string title = "<ml_event><meswinon>はじめ</ml_event>\n"
                              "<ml_receive><title>便り</title>こんにちは<readdone></ml_receive>\n"
                              "<ml_send>お返事</ml_send>\n<fileread end>";
    const auto fill = [&](const TScenarioDir &dir) {
        dir.Write("title.mle", title);
        QImage picture(573, 129, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        for (const char *name : {"mesback.bmp", "shuter01.bmp", "header.bmp", "footer.bmp"})
            picture.save(QString::fromStdString((dir.Path / name).string()), "BMP");
    };
    TScenarioDir elsewhere;
    fill(elsewhere);
    const std::filesystem::path outside = std::filesystem::canonical(elsewhere.Path);

    // The story is sound: with nothing linked, both tools go through it.
    {
        TScenarioDir dir;
        fill(dir);
        EXPECT_EQ(Tool(QMB_PLAY, "", dir.Path).Status, 0);
        const TCommandRun lint = Tool(QMB_LINT, "", dir.Path);
        EXPECT_LT(lint.Status, 2) << lint.Output;
    }
    for (const char *name :
         {"title.mle", "mesback.bmp", "shuter01.bmp", "header.bmp", "footer.bmp"}) {
        SCOPED_TRACE(name);
        TScenarioDir dir, logs;
        fill(dir);
        std::filesystem::remove(dir.Path / name);
        std::filesystem::create_symlink(outside / name, dir.Path / name);
        const std::string refusal = "'" + std::string(name) + "' leads through a link to " +
                                    (outside / name).string() +
                                    ", outside the scenario folder; a scenario reads files only "
                                    "inside its folder";
        const std::string folder = dir.Path.string();
        const auto traced = [&](const char *program, const std::string &arguments,
                                const char *log) {
            return RunCommand("cd '" + folder + "' && strace -f -qq -e " + OpenCalls + " -o '" +
                              (logs.Path / log).string() + "' " + program + " '" + folder + "' " +
                              arguments + " 2>/dev/null");
        };

        EXPECT_EQ(GameRefusal(dir.Path, logs.Path / "game"), refusal);

        const TCommandRun play =
            traced(QMB_PLAY, "--shots '" + (logs.Path / "shots").string() + "'", "play");
        EXPECT_EQ(play.Status, 1) << play.Output;
        EXPECT_NE(play.Output.find(refusal), std::string::npos) << play.Output;

        const TCommandRun lint = traced(QMB_LINT, "", "lint");
        EXPECT_EQ(lint.Status, 2) << lint.Output;
        std::vector<std::string> errors;
        std::istringstream lines(lint.Output);
        for (std::string line; std::getline(lines, line);)
            if (line.find(": error: ") != std::string::npos) errors.push_back(line);
        EXPECT_EQ(errors.size(), 1u) << lint.Output;
        for (const std::string &error : errors) {
            EXPECT_EQ(error.rfind(std::string(name) + ":1:1: error: ", 0), 0u) << error;
            EXPECT_NE(error.find(refusal), std::string::npos) << error;
        }

        for (const char *log : {"game", "play", "lint"}) {
            const auto files = Opened(logs.Path / log, dir.Path);
            EXPECT_FALSE(files.empty()) << "strace recorded nothing of " << log;
            for (const std::filesystem::path &file : files) {
                const bool there =
                    std::mismatch(outside.begin(), outside.end(), file.begin(), file.end()).first ==
                    outside.end();
                EXPECT_FALSE(there) << log << " opened " << file;
            }
        }
    }
}

} // namespace
