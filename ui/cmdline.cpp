/*
 * Reads the program's arguments before the application exists and turns them into TStartOptions,
 * or into a TExit that carries help, the version or an error with status 2. Parse reads the
 * options, converts names to the script's EUC-JP bytes and checks each against the engine's own
 * tag scanner and the folder's rules, stopping at the first problem. ScenarioProblem checks the
 * chosen folder and start file once parsing has succeeded. Apply then writes the seed, names and
 * parameters into the story state before the story starts. Platform and ChoosePlatform pick the
 * toolkit's platform from the environment.
 */
#include "cmdline.h"

#include "QMBFolder.h"
#include "QMBKernel.h"
#include "QMBSave.h"
#include "euc2uni.h"
#include "qmb_main.h"

#include <QCommandLineParser>
#include <QFile>

#include <charconv>
#include <filesystem>

#include <iconv.h>

namespace {

// The kernel's version, as the about box shows it, and the build's own.
constexpr const char *KernelVersion = "0.83";

// Script text and file names are EUC-JP; the command line is the locale's text.
std::optional<std::string> ToEuc(const QString &text) {
    // The output buffer is twice the UTF-8 length plus four: EUC-JP never needs more bytes for a
    // character than UTF-8 does, so "abc" (3 bytes) gets 10 bytes of room.
    const QByteArray utf8 = text.toUtf8();
    iconv_t convert = iconv_open("EUC-JP", "UTF-8");
    if (convert == iconv_t(-1)) return std::nullopt;
    std::string out(size_t(utf8.size()) * 2 + 4, '\0');
    char *in = const_cast<char *>(utf8.data());
    size_t inLeft = size_t(utf8.size());
    char *to = out.data();
    size_t outLeft = out.size();
    const size_t done = iconv(convert, &in, &inLeft, &to, &outLeft);
    iconv_close(convert);
    // A character with no EUC-JP form fails the call, and leftover input means a truncated
    // sequence; either way there is no name to give.
    if (done == size_t(-1) || inLeft != 0) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

// The parameter's name as the scanner hands it to <flagset NAME>: lowered, one field; nothing
// when the name would not come out of a tag whole.
std::optional<std::string> TagName(const std::string &euc) {
    // The name is wrapped as the script would write it, so the engine's scanner decides what a
    // name is. "Foo" gives "<flagset Foo>", is lowered to "flagset foo", and "foo" comes back.
    if (euc.empty()) return std::nullopt;
    const std::string tag = "<flagset " + euc + ">";
    std::string_view text = tag;
    const TQMBEngine::TRawPart part = TQMBEngine::TakePart(text);
    // The scanner must take the whole tag as one part: a name such as "a>b" ends the tag early,
    // leaves text behind and is refused.
    if (!text.empty() || part.Bytes.size() != tag.size()) return std::nullopt;
    std::string lowered;
    TQMBEngine::AppendLowered(part, lowered);
    std::string_view fields = lowered;
    // The first field is "flagset" and is dropped; a second field after the name, as from "a b",
    // refuses it.
    TQMBEngine::TagParts(fields, ' ');
    std::string name = TQMBEngine::TagParts(fields, ' ');
    if (name.empty() || !fields.empty()) return std::nullopt;
    return name;
}

// The options the program reads, and the toolkit's own, which the application takes off the
// command line.
void AddOptions(QCommandLineParser &parser, const QList<QCommandLineOption> &own) {
    // "-platform xcb" is one option, as the toolkit reads it.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // The toolkit's options are declared as well, so that the parser does not reject them as
    // unknown; the application reads them itself later.
    parser.addOptions(own);
    for (const char *name : {"platform", "platformpluginpath", "platformtheme", "plugin",
                             "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "display",
                             "geometry", "name", "title", "style", "stylesheet"})
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), {}, "value"));
    // These take no value.
    for (const char *name : {"reverse", "widgetcount", "nograb", "dograb", "sync"})
        parser.addOption(QCommandLineOption(QString::fromLatin1(name)));
}

// Where an argument stood, as text that is no option and no name anyone gives: a noncharacter,
// then the argument's index.
const QChar StandInMark(0xFDD0);

// The folder's bytes are used as they stand, with no conversion.
std::filesystem::path FolderPath(const TStartOptions &options) {
    return options.Folder.isEmpty() ? std::filesystem::path(".")
                                    : std::filesystem::path(options.Folder.toStdString());
}

// The path's bytes are turned into text by the file system's encoding, only for messages.
QString Shown(const std::filesystem::path &path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

} // namespace

// Also shown on stderr after every error, by Wrong.
QString TCommandLine::Usage() {
    return QStringLiteral(
        "Usage: qmb1 [options] [SCENARIO_FOLDER]\n"
        "Plays the story in SCENARIO_FOLDER (the working directory if none is given), from "
        "\"title.mle\".\n"
        "\n"
        "Options:\n"
        "  -h, --help           Show this help and exit.\n"
        "  -v, --version        Show the version and exit.\n"
        "  --start FILE         Begin the chain of script files at FILE instead of title.mle.\n"
        "  --set NAME=VALUE     Set a parameter or flag (VALUE a whole number; 1 or 0 for a\n"
        "                       flag) before the story starts; may be given more than once.\n"
        "                       you=TEXT and me=TEXT set the two names, as <setyou> and\n"
        "                       <setme> do.\n"
        "  --seed N             Seed the story's random numbers with N (0 to 4294967295), so\n"
        "                       that a run can be repeated.\n"
        "  --watch              Follow the scenario folder as it is edited: a saved script\n"
        "                       file plays again from the start of the file being played, a\n"
        "                       saved picture is drawn again; a script with an error is not\n"
        "                       run, its error is shown.\n"
        "\n"
        "Arguments:\n"
        "  SCENARIO_FOLDER      The folder that holds the scenario's script files and "
        "pictures.\n");
}

QString TCommandLine::Version() {
    return QStringLiteral("qmb1 %1 (Lunaletta %2)\n")
        .arg(QLatin1String(KernelVersion), QStringLiteral(LUNALETTA_VERSION));
}

// Parsing happens at once; the caller checks Exit before using Options.
TCommandLine::TCommandLine(const QList<QByteArray> &arguments) {
    Parse(arguments);
}

void TCommandLine::Parse(const QList<QByteArray> &arguments) {
    QStringList texts;
    for (const QByteArray &argument : arguments)
        texts << QFile::decodeName(argument);
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{"h", "help", "?"});
    const QCommandLineOption version(QStringList{"v", "version"});
    const QCommandLineOption start("start", {}, "FILE");
    const QCommandLineOption set("set", {}, "NAME=VALUE");
    const QCommandLineOption seed("seed", {}, "N");
    const QCommandLineOption watch("watch");
    AddOptions(parser, {help, version, start, set, seed, watch});

    // Each failure returns at once, so at most one problem is reported.
    if (!parser.parse(texts)) return Wrong(parser.errorText());
    // Help is checked before the version, so giving both shows the help.
    if (parser.isSet(help)) {
        Exit = TExit{0, Usage(), {}};
        return;
    }
    if (parser.isSet(version)) {
        Exit = TExit{0, Version(), {}};
        return;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        return Wrong("more than one scenario folder: " + positional.join(' '));
    if (!positional.isEmpty()) {
        // A name that is no text of the locale's encoding does not come back from text byte for
        // byte. So the arguments are parsed once more, each that is no option as a stand-in for
        // where it stood, and the folder's bytes are taken from there.
        QStringList standIns;
        // Index 0 is the program's name, which the parser skips. For "qmb1 --start a.mle dir",
        // "a.mle" and "dir" are both replaced; the parser still takes the first as the value of
        // --start, so the positional is the mark followed by 3, and the folder is arguments[3]
        // byte for byte.
        for (qsizetype at = 0; at < arguments.size(); ++at)
            standIns << (arguments[at].startsWith('-') ? texts[at]
                                                       : StandInMark + QString::number(at));
        QCommandLineParser placed;
        AddOptions(placed, {help, version, start, set, seed, watch});
        placed.parse(standIns);
        const QString folder = placed.positionalArguments().front();
        // A positional that keeps its own text began with '-', as after "--", and is encoded back
        // from that text.
        Options.Folder = folder.startsWith(StandInMark) ? arguments[folder.mid(1).toLongLong()]
                                                        : QFile::encodeName(folder);
    }

    if (parser.isSet(start)) {
        // When --start is given more than once, the last one counts.
        const QString file = parser.values(start).last();
        const std::optional<std::string> euc = ToEuc(file);
        if (file.isEmpty() || !euc)
            return Wrong("--start: '" + file + "' is no file name of the scenario");
        Options.StartFile = *euc;
        Options.StartName = file;
        // Told with the wrong uses, before anything is shown: the story would begin outside.
        const std::string refused = TScenarioFolder(FolderPath(Options)).Refusal(*euc);
        if (!refused.empty()) return Wrong("--start: " + TE2Uni::ConvertDirect(refused));
    }
    for (const QString &setting : parser.values(set)) {
        // Only the first '=' splits the setting, so a value may itself contain '='.
        const qsizetype equals = setting.indexOf('=');
        if (equals < 0) return Wrong("--set: '" + setting + "' is not NAME=VALUE");
        const std::optional<std::string> euc = ToEuc(setting.left(equals));
        const std::optional<std::string> name = euc ? TagName(*euc) : std::nullopt;
        if (!name) return Wrong("--set: '" + setting.left(equals) + "' is no parameter name");
        if (*name == "you" || *name == "me") {
            // The names are text, kept as the tags keep theirs: bytes the game can show.
            const QString text = setting.mid(equals + 1);
            const std::optional<std::string> euc = ToEuc(text);
            if (!euc)
                return Wrong("--set: '" + text + "' holds a character the game can't show");
            // The limit is in EUC-JP bytes, not characters: a Japanese character takes two.
            if (euc->size() > TSaveGame::MaxNameBytes)
                return Wrong("--set: the name '" + QString::fromStdString(*name) +
                             "' is longer than " +
                             QString::number(TSaveGame::MaxNameBytes) + " bytes");
            (*name == "you" ? Options.YouName : Options.MeName) = *euc;
            continue;
        }
        const std::optional<std::int32_t> value =
            TQMBEngine::ParseNumber(setting.mid(equals + 1).toStdString());
        if (!value) return Wrong("--set: '" + setting.mid(equals + 1) + "' is not a number");
        // Repeated names are each kept in command-line order, and each counts toward the limit
        // checked below.
        Options.Settings.emplace_back(*name, *value);
    }
    // The count is checked only after every --set has been read.
    if (Options.Settings.size() > size_t(TStoryState::ParamCapacity))
        return Wrong("--set: the story has room for " +
                     QString::number(TStoryState::ParamCapacity) + " parameters");
    Options.Watch = parser.isSet(watch);
    if (parser.isSet(seed)) {
        const std::string text = parser.values(seed).last().toStdString();
        std::uint32_t value = 0;
        // An unsigned from_chars rejects a leading '-', values above 4294967295 (as out of range)
        // and any trailing characters, which the end check catches.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc() || end != text.data() + text.size())
            return Wrong("--seed: '" + QString::fromStdString(text) +
                         "' is not a number from 0 to 4294967295");
        Options.Seed = value;
    }
}

void TCommandLine::Wrong(const QString &what) {
    // Status 2, with nothing on stdout.
    Exit = TExit{2, {}, QStringLiteral("qmb1: ") + what + "\n" + Usage()};
}

QString TCommandLine::ScenarioProblem(const TStartOptions &options) {
    std::error_code error;
    // The error_code overloads report failure instead of throwing; a failure shows up as the
    // checks below failing.
    const std::filesystem::path folder =
        options.Folder.isEmpty() ? std::filesystem::current_path(error) : FolderPath(options);
    const QString &first = options.StartName;
    if (!std::filesystem::is_directory(folder, error))
        return QStringLiteral("No scenario folder %1: it does not exist or is no folder; the "
                              "story's \"%2\" was looked for in it.")
            .arg(Shown(folder), first);
    // The absolute path is used for the messages and to find the start file.
    const std::filesystem::path where = std::filesystem::absolute(folder, error);
    // The folder rule's own words, as the story's errors show them.
    const TScenarioFolder scenario(folder);
    // The folder's refusal of the start file comes before the existence checks, so a name leading
    // out of the folder is reported as such rather than as missing.
    if (const std::string refused = scenario.Refusal(options.StartFile); !refused.empty())
        return TE2Uni::ConvertDirect(refused);
    const auto status = std::filesystem::status(where / options.StartFile, error);
    if (!std::filesystem::exists(status))
        return QStringLiteral("No \"%1\" in %2: the story starts with that file.")
            .arg(first, Shown(where));
    if (!std::filesystem::is_regular_file(status))
        return QStringLiteral("\"%1\" in %2 is not a regular file: the story starts with that "
                              "file.")
            .arg(first, Shown(where));
    // Read at start-up or with the first letter: the game does not start on a folder that would
    // have it read one from elsewhere.
    for (const std::string_view fixed : TScenarioFolder::FixedPictures)
        if (const std::string refused = scenario.Refusal(std::string(fixed)); !refused.empty())
            return TE2Uni::ConvertDirect(refused);
    // Empty means the game can start.
    return {};
}

void TCommandLine::Apply(const TStartOptions &options, TDorazuMain &main) {
    // The seed and names are set only when they were given; otherwise the story state keeps its
    // own values.
    if (options.Seed) main.Record->Story.Random.Seed(*options.Seed);
    if (options.YouName) main.Record->Story.YouName = *options.YouName;
    if (options.MeName) main.Record->Story.MeName = *options.MeName;
    // The settings go through the engine in command-line order, as the script's tags would set
    // them.
    TQMBEngine engine(main); // its own parameter store operation, on the story state
    for (const auto &[name, value] : options.Settings)
        engine.SetParameter(name, value);
}

QByteArray TCommandLine::Platform(const QByteArray &waylandDisplay, const QByteArray &platform) {
    // A platform chosen in the environment always wins. Otherwise a Wayland display, for example
    // ("wayland-0", ""), gives "xcb", and no Wayland display gives empty.
    if (!platform.isEmpty()) return platform;
    return waylandDisplay.isEmpty() ? QByteArray() : QByteArrayLiteral("xcb");
}

void TCommandLine::ChoosePlatform() {
    const QByteArray own = qgetenv("QT_QPA_PLATFORM");
    const QByteArray chosen = Platform(qgetenv("WAYLAND_DISPLAY"), own);
    // The variable is written only when the user left it unset, and only before the application
    // reads it.
    if (own.isEmpty() && !chosen.isEmpty()) qputenv("QT_QPA_PLATFORM", chosen);
}
