// Start-up: from the start of the process to the first painted frame of the main window, for the
// game (startup_game) against a minimal Qt Widgets program showing a window of the same client
// size with one line of Japanese text (startup_baseline --text), and with nothing in it, each run
// a new process, measured in the same run with the repetitions interleaved; scripts/bench.sh
// holds the game's median to the text window's and prints the empty window's for comparison. Each also
// reports its resident memory at that frame. IdleCpu starts the game once more and measures the
// processor time it takes over 10 s while its first page waits for a click.

#include "bench_game.h"
#include "first_paint.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr const char *ErrorFile = "helper-stderr.txt";

// The helpers are built next to this program.
std::filesystem::path Helper(const char *name) {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
}

// A started helper: its process and the read end of its standard output.
struct TChild {
    pid_t Pid = -1;
    int Output = -1;
};

// Starts the helper in the working directory, its standard output on a pipe and its standard
// error in a file, so that Qt's messages are kept for a failure without filling the report.
TChild Spawn(const char *name, const std::vector<std::string> &arguments = {}) {
    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, ErrorFile,
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string program = Helper(name).string();
    std::vector<char *> argv{const_cast<char *>(program.c_str())};
    for (const std::string &argument : arguments) argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    TChild child;
    const int failed = posix_spawn(&child.Pid, program.c_str(), &actions, nullptr, argv.data(),
                                   environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe[1]);
    if (failed != 0) {
        close(pipe[0]);
        throw std::runtime_error("can't start " + program);
    }
    child.Output = pipe[0];
    return child;
}

// The next line of the helper's output, without its end; nothing when the helper closed its
// output or said nothing for 30 s.
std::optional<std::string> ReadLine(int output) {
    std::string line;
    for (;;) {
        pollfd ready{output, POLLIN, 0};
        if (poll(&ready, 1, 30'000) <= 0) return std::nullopt;
        char byte;
        if (read(output, &byte, 1) != 1) return std::nullopt;
        if (byte == '\n') return line;
        line += byte;
    }
}

std::string HelperErrors() {
    std::ifstream file(ErrorFile);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// What "painted NANOSECONDS KILOBYTES" says.
struct TPainted {
    long long Nanoseconds = 0;
    long Kilobytes = 0;
};

std::optional<TPainted> Painted(const std::optional<std::string> &line) {
    if (!line) return std::nullopt;
    std::istringstream words(*line);
    std::string word;
    TPainted painted;
    if (!(words >> word >> painted.Nanoseconds >> painted.Kilobytes) || word != "painted")
        return std::nullopt;
    return painted;
}

// One run is one process; its time ends at the frame, not at its exit.
void Start(benchmark::State &state, const char *helper, const char *argument) {
    double resident = 0;
    double maximumResident = 0;
    for (auto _ : state) {
        const long long started = TFirstPaint::MonotonicNanoseconds();
        const TChild child =
            *argument ? Spawn(helper, {argument}) : Spawn(helper);
        const std::optional<TPainted> painted = Painted(ReadLine(child.Output));
        close(child.Output);
        int status = 0;
        rusage usage{};
        wait4(child.Pid, &status, 0, &usage);
        if (!painted || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError((std::string(helper) + " failed: " + HelperErrors()).c_str());
            break;
        }
        state.SetIterationTime(double(painted->Nanoseconds - started) / 1e9);
        resident += double(painted->Kilobytes);
        maximumResident += double(usage.ru_maxrss);
    }
    state.counters["rss_kB"] = benchmark::Counter(resident, benchmark::Counter::kAvgIterations);
    state.counters["max_rss_kB"] =
        benchmark::Counter(maximumResident, benchmark::Counter::kAvgIterations);
}
// Single runs, so that the median is the median of runs.
BENCHMARK_CAPTURE(Start, Game, "startup_game", "")
    ->Iterations(1)
    ->Repetitions(25)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Start, EmptyWindow, "startup_baseline", "")
    ->Iterations(1)
    ->Repetitions(25)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// The same window with one line of Japanese text: what loading the font database and one
// Japanese font costs a window that shows any text, which the empty window never pays.
BENCHMARK_CAPTURE(Start, TextWindow, "startup_baseline", "--text")
    ->Iterations(1)
    ->Repetitions(25)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// User and system time of all the process's threads, in seconds, in clock ticks.
double ProcessorSeconds(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(file, stat);
    // The fields after the command's closing parenthesis; utime and stime are the 14th and
    // 15th of the whole line, the 12th and 13th from here.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long long ticks = 0;
    for (int at = 1; at <= 13 && fields >> field; ++at)
        if (at >= 12) ticks += std::stoll(field);
    return double(ticks) / double(sysconf(_SC_CLK_TCK));
}

// The same to the nanosecond, from the scheduler's account of each thread: a tick is 10 ms, a
// tenth of the target over the 10 s.
double ScheduledSeconds(pid_t pid) {
    long long nanoseconds = 0;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto &task : std::filesystem::directory_iterator(tasks)) {
        long long onProcessor = 0;
        if (std::ifstream(task.path() / "schedstat") >> onProcessor) nanoseconds += onProcessor;
    }
    return double(nanoseconds) / 1e9;
}

// The game once more, left waiting for a click on its first page: the processor time it takes
// over 10 s, in percent of one core. The story thread and the event message thread each look at
// their flag every poll interval. MusicCpu does the same with the music box ticked at start-up,
// the first page's tune playing.
void WaitingCpu(benchmark::State &state, const std::vector<std::string> &arguments) {
    constexpr auto Settle = std::chrono::seconds(2);
    constexpr auto Window = std::chrono::seconds(10);
    // What the game says once it waits, in either order: drawn, and with music sounding.
    std::set<std::string> awaited{"drawn"};
    if (arguments.size() > 1) awaited.insert("sounding");
    // The music box ticked is remembered in the settings; in the same settings, every start-up
    // measured after this one would play the tune. The runs are interleaved, so this one keeps
    // its settings apart.
    QTemporaryDir settings;
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    const bool hadBefore = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    const auto putBack = [&] {
        if (hadBefore)
            qputenv("XDG_CONFIG_HOME", before);
        else
            qunsetenv("XDG_CONFIG_HOME");
    };
    for (auto _ : state) {
        const TChild child = Spawn("startup_game", arguments);
        bool waiting = bool(Painted(ReadLine(child.Output)));
        for (std::set<std::string> told; waiting && told != awaited;) {
            const std::optional<std::string> line = ReadLine(child.Output);
            waiting = line && awaited.count(*line);
            if (waiting) told.insert(*line);
        }
        double percent = 0;
        double tickPercent = 0;
        if (waiting) {
            std::this_thread::sleep_for(Settle);
            const double scheduled = ScheduledSeconds(child.Pid);
            const double ticked = ProcessorSeconds(child.Pid);
            const auto from = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(Window);
            const double usedScheduled = ScheduledSeconds(child.Pid) - scheduled;
            const double usedTicked = ProcessorSeconds(child.Pid) - ticked;
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - from;
            percent = 100 * usedScheduled / elapsed.count();
            tickPercent = 100 * usedTicked / elapsed.count();
            state.SetIterationTime(elapsed.count());
        }
        kill(child.Pid, SIGTERM);
        close(child.Output);
        int status = 0;
        waitpid(child.Pid, &status, 0);
        if (!waiting) {
            state.SkipWithError(("startup_game did not reach its first page (with its music): " +
                                 HelperErrors())
                                    .c_str());
            break;
        }
        state.counters["cpu_percent"] = percent;
        state.counters["cpu_percent_ticks"] = tickPercent;
    }
    putBack();
}
void IdleCpu(benchmark::State &state) {
    WaitingCpu(state, {"--stay"});
}
void MusicCpu(benchmark::State &state) {
    WaitingCpu(state, {"--stay", "--music"});
}
BENCHMARK(IdleCpu)->Iterations(1)->Repetitions(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(MusicCpu)->Iterations(1)->Repetitions(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv) {
    // Offscreen unless told otherwise: the same for every run, with no window manager in it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::AddCustomContext("qt_platform", qgetenv("QT_QPA_PLATFORM").toStdString());

    // The scenario: the fixed pictures, and a first page that asks for the bundled story's
    // opening tune and waits for a click. With the music box unticked the tune is only noted.
    QTemporaryDir folder;
    std::filesystem::current_path(folder.path().toStdString());
    Picture("shuter01.bmp", {573, 129}, Qt::gray);
    Picture("mesback.bmp", {585, 137}, Qt::darkBlue);
    std::filesystem::copy_file(std::filesystem::path(LUNALETTA_SCENARIO_DIR) / "opening.mid",
                               "opening.mid");
    std::ofstream("title.mle", std::ios::binary)
        << "<ml_event><meswinon><bgm opening.mid>page one<pause>page two</ml_event>"
           "<fileread end>";

    // The machine is shared: the game's and the baseline's runs are interleaved, so that a busy
    // spell slows both alike.
    std::vector<char *> arguments(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave.data());
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::current_path("/");
    return 0;
}
