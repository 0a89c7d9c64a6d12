#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TDorazuMain;

// What the player or an author asked for on the command line: the scenario folder, and for
// authors the first script file, parameters set before the story starts and the dice's seed.
// With nothing given, the game plays the scenario of the working directory from "title.mle".
struct TStartOptions {
    // Bytes, as the file system names it: on Linux a folder's name need not be text of the
    // locale's encoding. Empty: the working directory.
    QByteArray Folder;
    std::string StartFile = "title.mle";             // bytes of the script's encoding
    QString StartName = QStringLiteral("title.mle"); // the same, for messages
    // Each --set as the script's own tags would name the parameter: lowered EUC-JP bytes.
    std::vector<std::pair<std::string, std::int32_t>> Settings;
    // --set you=NAME and me=NAME: the player's and the pen friend's names, as <setyou> and
    // <setme> would leave them (EUC-JP bytes), for a run started at a later file.
    std::optional<std::string> YouName, MeName;
    std::optional<std::uint32_t> Seed;
    bool Watch = false; // --watch: play on from the file being played whenever a script is saved
};

// The program's command line, read before the application exists, so that a wrong option, --help
// and --version need no display. The toolkit's own options (-platform, -display, ...) are let
// through for the application to take.
class TCommandLine {
public:
    // Set when the program ends here: what goes to stdout or stderr, and the exit status.
    struct TExit {
        int Status = 0;
        QString Output; // stdout
        QString Errors; // stderr
    };

    // The arguments as the process has them, the program's name first: bytes, as a folder's name
    // need not be text of the locale's encoding.
    explicit TCommandLine(const QList<QByteArray> &arguments);

    std::optional<TExit> Exit;
    TStartOptions Options;

    static QString Usage();
    static QString Version();

    // Why the game can't start on the folder, for the player and for stderr alike; empty when it
    // can. The folder must be there with the story's first file, a regular file, and neither that
    // file nor a fixed picture may lead out of it.
    static QString ScenarioProblem(const TStartOptions &options);
    // Before the story starts: the seed and the parameters go into the play-through's story state.
    static void Apply(const TStartOptions &options, TDorazuMain &main);

    // The platform the game asks the toolkit for, from WAYLAND_DISPLAY and QT_QPA_PLATFORM: on a
    // Wayland desktop the game places its own windows and keeps the message window on top, which
    // only X11 (XWayland) lets a program do. Empty: leave the toolkit's own choice.
    static QByteArray Platform(const QByteArray &waylandDisplay, const QByteArray &platform);
    // The same on the process's environment, before the application is made.
    static void ChoosePlatform();

private:
    void Parse(const QList<QByteArray> &arguments);
    // A bad use: the usage on stderr, status 2.
    void Wrong(const QString &what);
};
