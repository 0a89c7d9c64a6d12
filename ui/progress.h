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
// by the desktop's settings; a save of the whole story written as the chain starts each file,
// off the GUI thread; and at start-up the offer to go on from it. With the switch off, nothing is
// read or written.
class TProgressSave : public QObject {
    Q_OBJECT

public:
    // Puts the switch into the menu before the item given.
    TProgressSave(TDorazuMain &main, QMenu *menu, QAction *before);
    ~TProgressSave() override;

    QAction *SaveSwitch; // "進みぐあいを保存する"

    bool On() const { return Enabled.load(); }
    // Where this scenario folder's save is kept: the user's data folder, a name made from the
    // folder's absolute path. The scenario folder is the working directory at start-up.
    static std::string SavePath(const std::string &scenarioFolder);
    const std::string Path; // this folder's

    // The file the story begins with: "title.mle", or the saved file when the player chooses
    // "つづきから", the save's state then put back. A save that can't be used is told in a box
    // and set aside as .bad. Called on the GUI thread before the story starts.
    std::string StartFile();
    // The chain is about to read the file: on the story thread, takes the story state and, in a
    // hand-over, the pages and the configuration, and has the save written.
    void Keep(const std::string &file);
    // Blocks until the saves posted are written; for tests.
    void Flush();

    // The window's side of a save, on the GUI thread: the pages and the configuration taken;
    // everything, the story state included, put back.
    void TakeWindow(TSaveGame &save) const;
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
