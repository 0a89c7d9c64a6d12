#include "watchrun.h"

#include "QMBLint.h"
#include "QMBUtf8.h"
#include "qmb_main.h"
#include "storyrun.h"

#include <QFile>

#include <algorithm>
#include <filesystem>
#include <set>


namespace {

bool IsPicture(const std::string &name) {
    std::string lowered = name;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const char *extension : {".bmp", ".png", ".jpg", ".jpeg"})
        if (lowered.ends_with(extension)) return true;
    return false;
}

} // namespace

TWatchRun::TWatchRun(TDorazuMain &main, TStoryRun &run) : QObject(&main), Main(main), Run(run) {
    Settle.setSingleShot(true);
    Settle.setInterval(SettleMilliseconds);
    connect(&Settle, &QTimer::timeout, this, &TWatchRun::Changed);
    // The folder tells of files replaced or added (as most editors save), each file of writes in
    // place.
    connect(&Watcher, &QFileSystemWatcher::directoryChanged, &Settle, qOverload<>(&QTimer::start));
    connect(&Watcher, &QFileSystemWatcher::fileChanged, &Settle, qOverload<>(&QTimer::start));
    Watcher.addPath(QStringLiteral("."));
    Seen = Look();
    for (const auto &[name, stamp] : Seen)
        Watcher.addPath(QFile::decodeName(QByteArray::fromStdString(name)));
}

// The folder's regular files, by the bytes of their names.
std::map<std::string, TWatchRun::TStamp> TWatchRun::Look() const {
    std::map<std::string, TStamp> files;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(".", error)) {
        std::error_code each;
        if (!entry.is_regular_file(each)) continue;
        const auto time = entry.last_write_time(each).time_since_epoch();
        const auto size = entry.file_size(each);
        if (each) continue;
        files[entry.path().filename().string()] = {
            std::chrono::duration_cast<std::chrono::nanoseconds>(time).count(),
            std::int64_t(size)};
    }
    return files;
}

void TWatchRun::Changed() {
    const std::map<std::string, TStamp> now = Look();
    std::set<std::string> changed;
    for (const auto &[name, stamp] : now) {
        const auto before = Seen.find(name);
        if (before == Seen.end() || before->second != stamp) changed.insert(name);
    }
    for (const auto &[name, stamp] : Seen)
        if (!now.count(name)) changed.insert(name);
    Seen = now;
    // A file replaced by a save is a new file to the watcher.
    const QStringList watched = Watcher.files();
    for (const auto &[name, stamp] : now) {
        const QString path = QFile::decodeName(QByteArray::fromStdString(name));
        if (!watched.contains(path)) Watcher.addPath(path);
    }
    if (changed.empty()) return;

    // The story's script files are the ones the checker reaches from the first; a file written
    // beside them (an editor's backup, a note) is no reason to play again.
    TQMBLint lint(".");
    lint.Check();
    const bool script = std::any_of(changed.begin(), changed.end(), [&](const std::string &name) {
        return std::find(lint.ScriptFiles.begin(), lint.ScriptFiles.end(), name) !=
               lint.ScriptFiles.end();
    });
    if (!script) {
        const std::string &shown = Main.Record->Scene.Picture;
        if (!shown.empty() && changed.count(shown) && IsPicture(shown)) Main.PictureShow(shown);
        return;
    }
    Finding.clear();
    for (const TQMBLint::TFinding &finding : lint.Findings)
        if (finding.Error && changed.count(finding.File)) {
            Finding = QString::fromStdString(TQMBLint::Text(finding));
            break;
        }
    Reload();
}

// Back to the start of the file being played, as the story stood there; before its first file
// start, to the beginning, as "はじめから" goes.
void TWatchRun::Reload() {
    if (Main.Record->FileStart) Held = Main.Record->FileStart;
    const std::optional<TSaveGame> at = Held;
    Run.StopThen([this, at] {
        if (at)
            Main.BeginRun(*at);
        else
            Main.BeginRun(Main.FreshRun(Run.Seed()));
        if (!Finding.isEmpty()) {
            ShowFinding();
        } else {
            if (!at && Run.Prepare) Run.Prepare();
            Main.StartStory(at ? at->NextFile : Run.FirstFile);
        }
        emit Reloaded();
    });
}

void TWatchRun::ShowFinding() {
    Main.SetMessageShow(true);
    Main.ClearPage();
    // The checker's words are UTF-8; the view draws EUC-JP, through the game's own table.
    std::vector<TUtf8Script::TRefusal> unshown; // a character it lacks is drawn as 〓
    Main.ShowPage(TUtf8Script::Convert(Finding.toStdString(), unshown));
}
