#pragma once

#include "QMBSave.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TDorazuMain;
class TStoryRun;

// An author's run that follows the scenario folder as it is edited (--watch). A script file of
// the story saved sends the story back to the start of the file being played, with the story as
// it stood there, and plays that file afresh; a picture on the screen saved is drawn again at
// once. A save the checker finds an error in is not run: the finding stands in the message view
// until the next save.
class TWatchRun : public QObject {
    Q_OBJECT

public:
    // An editor's save may be several writes: the folder is looked at once they have settled.
    static constexpr int SettleMilliseconds = 50;

    TWatchRun(TDorazuMain &main, TStoryRun &run);

    // The finding the last save was held back for, as the checker words it; empty when it ran.
    QString Finding;

signals:
    // A save was taken: the story plays again, or the finding stands.
    void Reloaded();

private:
    using TStamp = std::pair<std::int64_t, std::int64_t>; // modification time in ns, size
    TDorazuMain &Main;
    TStoryRun &Run;
    QFileSystemWatcher Watcher;
    QTimer Settle;
    std::map<std::string, TStamp> Seen; // each regular file of the folder, by its name's bytes
    std::optional<TSaveGame> Held;      // where the last reload went back to

    std::map<std::string, TStamp> Look() const;
    void Changed();
    void Reload();
    void ShowFinding();
};
