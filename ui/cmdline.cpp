#include "cmdline.h"

#include "QMBKernel.h"
#include "qmb_main.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <charconv>
#include <filesystem>

#include <iconv.h>

namespace {

// The kernel's version, as the about box shows it, and the build's own.
constexpr const char *KernelVersion = "0.83";

// Script text and file names are EUC-JP; the command line is the locale's text.
std::optional<std::string> ToEuc(const QString &text) {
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
    if (done == size_t(-1) || inLeft != 0) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

// The parameter's name as the scanner hands it to <flagset NAME>: lowered, one field; nothing
// when the name would not come out of a tag whole.
std::optional<std::string> TagName(const std::string &euc) {
    if (euc.empty()) return std::nullopt;
    const std::string tag = "<flagset " + euc + ">";
    std::string_view text = tag;
    const TQMBEngine::TRawPart part = TQMBEngine::TakePart(text);
    if (!text.empty() || part.Bytes.size() != tag.size()) return std::nullopt;
    std::string lowered;
    TQMBEngine::AppendLowered(part, lowered);
    std::string_view fields = lowered;
    TQMBEngine::TagParts(fields, ' ');
    std::string name = TQMBEngine::TagParts(fields, ' ');
    if (name.empty() || !fields.empty()) return std::nullopt;
    return name;
}

} // namespace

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
        "  --seed N             Seed the story's random numbers with N (0 to 4294967295), so\n"
        "                       that a run can be repeated.\n"
        "\n"
        "Arguments:\n"
        "  SCENARIO_FOLDER      The folder that holds the scenario's script files and "
        "pictures.\n");
}

QString TCommandLine::Version() {
    return QStringLiteral("qmb1 %1 (Lunaletta %2)\n")
        .arg(QLatin1String(KernelVersion), QStringLiteral(LUNALETTA_VERSION));
}

TCommandLine::TCommandLine(const QStringList &arguments) {
    Parse(arguments);
}

void TCommandLine::Parse(const QStringList &arguments) {
    QCommandLineParser parser;
    // "-platform xcb" is one option, as the toolkit reads it.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{"h", "help", "?"});
    const QCommandLineOption version(QStringList{"v", "version"});
    const QCommandLineOption start("start", {}, "FILE");
    const QCommandLineOption set("set", {}, "NAME=VALUE");
    const QCommandLineOption seed("seed", {}, "N");
    parser.addOptions({help, version, start, set, seed});
    // The toolkit's own options; the application takes them off the command line.
    for (const char *name : {"platform", "platformpluginpath", "platformtheme", "plugin",
                             "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",
                             "display", "geometry", "name", "title", "style", "stylesheet"})
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), {}, "value"));
    for (const char *name : {"reverse", "widgetcount", "nograb", "dograb", "sync"})
        parser.addOption(QCommandLineOption(QString::fromLatin1(name)));

    if (!parser.parse(arguments)) return Wrong(parser.errorText());
    if (parser.isSet(help)) {
        Exit = TExit{0, Usage(), {}};
        return;
    }
    if (parser.isSet(version)) {
        Exit = TExit{0, Version(), {}};
        return;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) return Wrong("more than one scenario folder: " + positional.join(' '));
    if (!positional.isEmpty()) Options.Folder = positional.front();

    if (parser.isSet(start)) {
        const QString file = parser.values(start).last();
        const std::optional<std::string> euc = ToEuc(file);
        if (file.isEmpty() || !euc)
            return Wrong("--start: '" + file + "' is no file name of the scenario");
        Options.StartFile = *euc;
        Options.StartName = file;
    }
    for (const QString &setting : parser.values(set)) {
        const qsizetype equals = setting.indexOf('=');
        if (equals < 0) return Wrong("--set: '" + setting + "' is not NAME=VALUE");
        const std::optional<std::string> euc = ToEuc(setting.left(equals));
        const std::optional<std::string> name = euc ? TagName(*euc) : std::nullopt;
        if (!name) return Wrong("--set: '" + setting.left(equals) + "' is no parameter name");
        const std::optional<std::int32_t> value =
            TQMBEngine::ParseNumber(setting.mid(equals + 1).toStdString());
        if (!value) return Wrong("--set: '" + setting.mid(equals + 1) + "' is not a number");
        Options.Settings.emplace_back(*name, *value);
    }
    if (Options.Settings.size() > size_t(TStoryState::ParamCapacity))
        return Wrong("--set: the story has room for " +
                     QString::number(TStoryState::ParamCapacity) + " parameters");
    if (parser.isSet(seed)) {
        const std::string text = parser.values(seed).last().toStdString();
        std::uint32_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc() || end != text.data() + text.size())
            return Wrong("--seed: '" + QString::fromStdString(text) +
                         "' is not a number from 0 to 4294967295");
        Options.Seed = value;
    }
}

void TCommandLine::Wrong(const QString &what) {
    Exit = TExit{2, {}, QStringLiteral("qmb1: ") + what + "\n" + Usage()};
}

QString TCommandLine::ScenarioProblem(const TStartOptions &options) {
    const QString folder = options.Folder.isEmpty() ? QDir::currentPath() : options.Folder;
    const QFileInfo where(folder);
    const QString &first = options.StartName;
    if (!where.isDir())
        return QStringLiteral("No scenario folder %1: it does not exist or is no folder; the "
                              "story's \"%2\" was looked for in it.")
            .arg(folder, first);
    const std::filesystem::path file =
        std::filesystem::path(QFile::encodeName(where.absoluteFilePath()).toStdString()) /
        options.StartFile;
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return QStringLiteral("No \"%1\" in %2: the story starts with that file.")
            .arg(first, where.absoluteFilePath());
    return {};
}

void TCommandLine::Apply(const TStartOptions &options, TDorazuMain &main) {
    if (options.Seed) main.Record->Story.Random.Seed(*options.Seed);
    TQMBEngine engine(main); // its own parameter store operation, on the story state
    for (const auto &[name, value] : options.Settings)
        engine.SetParameter(name, value);
}

QByteArray TCommandLine::Platform(const QByteArray &waylandDisplay, const QByteArray &platform) {
    if (!platform.isEmpty()) return platform;
    return waylandDisplay.isEmpty() ? QByteArray() : QByteArrayLiteral("xcb");
}

void TCommandLine::ChoosePlatform() {
    const QByteArray own = qgetenv("QT_QPA_PLATFORM");
    const QByteArray chosen = Platform(qgetenv("WAYLAND_DISPLAY"), own);
    if (own.isEmpty() && !chosen.isEmpty()) qputenv("QT_QPA_PLATFORM", chosen);
}
