#pragma once

#include "QMBSave.h"
#include "savewriter.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <string>

class QAction;
class QMenu;
class TDorazuMain;

// Keeping the player's place, for a player who turns it on: the file menu's switch, remembered
// by the desktop's settings; the play-through's snapshot at each file start written as a save,
// off the GUI thread; and at start-up the offer to go on from it. With the switch off, nothing is
// read or written; an author's run (--start, --set, --seed) neither offers nor writes a save.
class TProgressSave : public QObject {
    Q_OBJECT

public:
    // Puts the switch into the menu before the item given.
    TProgressSave(TDorazuMain &main, QMenu *menu, QAction *before);
    ~TProgressSave() override;

    QAction *SaveSwitch; // "進みぐあいを保存する"

    bool On() const { return Enabled.load(); }
    // An author's run of its own: the player's save is neither offered nor written.
    bool Authored = false;
    // Where this scenario folder's save is kept: the user's data folder, a name made from the
    // folder's absolute path. The scenario folder is the working directory at start-up.
    static std::string SavePath(const std::string &scenarioFolder);
    const std::string Path; // this folder's

    // Whether the chain could go on with the file: a save naming it can be read back.
    static bool Keepable(const std::string &file);
    // The file the story begins with: "title.mle", or the saved file when the player chooses
    // "つづきから" (also by closing the question), the window then drawn from the save. A save
    // that can't be used is told in a box and set aside as .bad; a temporary file a killed writer
    // left is removed. Called on the GUI thread before the story starts.
    std::string StartFile();
    // The chain has begun a file and the record holds its snapshot: written, with the windows'
    // places, while saving is on. On the GUI thread.
    void Keep();
    // Blocks until the saves posted are written; for tests.
    void Flush();

    // Going on from a save: the window drawn from it, the player's remembered choices over its
    // own, and the windows put back where they stood.
    void PutBack(const TSaveGame &save);

    static inline const QString RefusedLead =
        QStringLiteral("保存された進みぐあいは使えないため、物語をはじめから始めます。");
    static inline const QString FailedLead = QStringLiteral("進みぐあいを保存できませんでした。");

signals:
    // A save could not be written; emitted on the writer's thread, shown once on the GUI thread.
    void WriteFailed(const QString &why);

private slots:
    void SaveSwitchToggled(bool on);
    void TellWriteFailed(const QString &why);

private:
    TDorazuMain &Main;
    std::atomic<bool> Enabled{false};
    bool FailureTold = false;
    std::unique_ptr<TSaveWriter> Writer;
};
