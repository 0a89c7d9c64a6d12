#include "progress.h"

#include "keptwin.h"
#include "meswin.h"
#include "qmb_main.h"
#include "remembered.h"
#include "resumedialog.h"
#include "savefile.h"
#include "showmessage.h"
#include "windowplaces.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>

#include <cctype>
#include <cstdio>
#include <filesystem>

namespace {

const QString SwitchKey = QStringLiteral("progress/save");

// FNV-1a: a short fixed name for a folder path of any length.
std::uint64_t PathHash(const std::string &path) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char byte : path)
        hash = (hash ^ byte) * 1099511628211ull;
    return hash;
}

std::string ScenarioFolder() {
    std::error_code failure;
    const auto folder = std::filesystem::canonical(std::filesystem::current_path(), failure);
    return failure ? std::filesystem::current_path().string() : folder.string();
}

} // namespace

TProgressSave::TProgressSave(TDorazuMain &main, QMenu *menu, QAction *before)
    : QObject(&main), Path(SavePath(ScenarioFolder())), Main(main) {
    SaveSwitch = new QAction(QStringLiteral("進みぐあいを保存する"), menu);
    SaveSwitch->setObjectName("SaveSwitch");
    SaveSwitch->setCheckable(true);
    menu->insertAction(before, SaveSwitch);
    // Only read: a player who never touches the switch has nothing written.
    const bool on = TRemembered::Settings().value(SwitchKey, false).toBool();
    SaveSwitch->setChecked(on);
    Enabled = on;
    connect(SaveSwitch, &QAction::toggled, this, &TProgressSave::SaveSwitchToggled);
    connect(this, &TProgressSave::WriteFailed, this, &TProgressSave::TellWriteFailed,
            Qt::QueuedConnection);
    Writer = std::make_unique<TSaveWriter>(
        [this](const std::string &why) { emit WriteFailed(QString::fromStdString(why)); });
}

TProgressSave::~TProgressSave() {
    Writer.reset(); // writes the last save, then its thread ends
}

void TProgressSave::SaveSwitchToggled(bool on) {
    Enabled = on;
    QSettings settings = TRemembered::Settings();
    settings.setValue(SwitchKey, on);
    settings.sync();
    // The record holds the start of the file being played: it is the place kept from now on.
    if (on) Keep();
}

std::string TProgressSave::SavePath(const std::string &scenarioFolder) {
    std::string leaf = std::filesystem::path(scenarioFolder).filename().string();
    for (char &byte : leaf)
        if (!std::isalnum(static_cast<unsigned char>(byte)) && byte != '-' && byte != '_')
            byte = '_';
    leaf = leaf.substr(0, 40);
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(PathHash(scenarioFolder)));
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return (std::filesystem::path(data.toStdString()) / "saves" / (leaf + "-" + hash + ".save"))
        .string();
}

bool TProgressSave::Keepable(const std::string &file) {
    std::string why;
    const TScenarioFolder folder;
    return folder.Refusal(file).empty() && folder.CanOpenScript(file, why);
}

void TProgressSave::Keep() {
    if (!On() || Authored || !Main.Record->FileStart) return;
    TSaveGame save = *Main.Record->FileStart;
    save.MainPlace = TWindowPlaces::Take(Main, Main.isVisible());
    if (Main.MessageWindow)
        save.MessagePlace = TWindowPlaces::Take(*Main.MessageWindow, Main.MessageWindow->Kept->Placed);
    Writer->Post(Path, std::move(save));
}

void TProgressSave::Flush() {
    Writer->Flush();
}

void TProgressSave::PutBack(const TSaveGame &save) {
    TSaveGame resumed = save;
    // A choice changed since the save was written is the player's newer one.
    resumed.Settings = TRemembered::Over(save.Settings);
    // Before the run is drawn: drawing it shows the message window when the scene has it up, and
    // a window once shown has been placed by the window manager.
    TWindowPlaces::PutBack(Main, save.MainPlace);
    if (Main.MessageWindow && TWindowPlaces::PutBack(*Main.MessageWindow, save.MessagePlace))
        Main.MessageWindow->Kept->Placed = true;
    Main.BeginRun(resumed);
}

std::string TProgressSave::StartFile() {
    const std::string first = "title.mle";
    const std::string &path = Path;
    if (!On()) return first;
    TSaveFile::RemoveLeftovers(path);
    if (!TSaveFile::Exists(path)) return first;
    TSaveGame save;
    try {
        save = TSaveGame::Decode(TSaveFile::Read(path));
        save.CheckFolder(TScenarioFolder());
    } catch (const TSaveError &error) {
        const std::string aside = TSaveFile::SetAside(path);
        QMessageBox box(QMessageBox::Warning, ApplicationTitle,
                        RefusedLead + QStringLiteral("\n\n") +
                            QString::fromStdString(error.Reason) + QStringLiteral("\n\n") +
                            QString::fromStdString(aside.empty() ? path : aside),
                        QMessageBox::Ok, &Main);
        box.setObjectName("SaveRefused");
        box.exec();
        return first;
    }
    // Without a parent: the main window, not made on the display yet, is then placed by its
    // frame as the save has it.
    TResumeDialog dialog;
    if (dialog.exec() == TResumeDialog::Begin) return first;
    PutBack(save);
    return save.NextFile;
}

void TProgressSave::TellWriteFailed(const QString &why) {
    // Told once: a full disk would otherwise bring a box at every file.
    if (FailureTold) return;
    FailureTold = true;
    auto *box = new QMessageBox(QMessageBox::Warning, ApplicationTitle,
                                FailedLead + QStringLiteral("\n\n") + why, QMessageBox::Ok, &Main);
    box->setObjectName("SaveFailed");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}
