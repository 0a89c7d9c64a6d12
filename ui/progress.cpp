#include "progress.h"

#include "configwin.h"
#include "meswin.h"
#include "qmb_main.h"
#include "resumedialog.h"
#include "savefile.h"
#include "showmessage.h"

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

// The desktop's usual place for the game's settings.
QSettings Settings() {
    return QSettings(QSettings::UserScope, ApplicationTitle, ApplicationTitle);
}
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
    const bool on = Settings().value(SwitchKey, false).toBool();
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
    QSettings settings = Settings();
    settings.setValue(SwitchKey, on);
    settings.sync();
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

void TProgressSave::Keep(const std::string &file) {
    if (!On()) return;
    // A name the chain can't read would only make a save that is refused at the next start.
    std::string why;
    const TScenarioFolder folder;
    if (!folder.Refusal(file).empty() || !folder.CanOpenScript(file, why)) return;
    // The story thread's own state, taken here between files, where nothing changes it.
    TSaveGame save;
    save.NextFile = file;
    save.TakeStory(Main.StoryState);
    Main.DoSync([&] { TakeWindow(save); });
    Writer->Post(Path, std::move(save));
}

void TProgressSave::Flush() {
    Writer->Flush();
}

void TProgressSave::TakeWindow(TSaveGame &save) const {
    for (std::size_t at = 0; at < Main.MailTitles.size(); ++at)
        save.Received.push_back(
            {Main.MailTitles[at], Main.MailHeaders[at], Main.MailFooters[at], Main.MailBodies[at]});
    for (std::size_t at = 0; at < Main.SentTitles.size(); ++at)
        save.Sent.push_back(
            {Main.SentTitles[at], Main.SentHeaders[at], Main.SentFooters[at], Main.SentBodies[at]});
    for (std::size_t at = 0; at < Main.AlbumTitles.size(); ++at)
        save.Album.push_back({Main.AlbumTitles[at], Main.AlbumFiles[at]});
    save.EventFont = Main.MainMessage->TextFont.Font.family().toStdString();
    save.ReceivedFont = Main.PostLetter->TextFont.Font.family().toStdString();
    save.SentFont = Main.Writeing->TextFont.Font.family().toStdString();
    save.MessageWindowOn = Main.MessageWindowOn;
    save.MainX = Main.pos().x();
    save.MainY = Main.pos().y();
    if (Main.MessageWindow) {
        save.MessageX = Main.MessageWindow->pos().x();
        save.MessageY = Main.MessageWindow->pos().y();
    }
}

void TProgressSave::PutBack(const TSaveGame &save) {
    save.PutStory(Main.StoryState);
    for (const TSavedLetter &letter : save.Received)
        Main.AddReceivedLetter(letter.Body, letter.Title, letter.Header, letter.Footer);
    for (const TSavedLetter &letter : save.Sent)
        Main.AddSentLetter(letter.Body, letter.Title, letter.Header, letter.Footer);
    for (const TSavedPicture &picture : save.Album)
        Main.AddAlbum(picture.File, picture.Title);
    const auto family = [](const std::string &name, TMessage *view) {
        if (!name.empty() && view) view->TextFont.Font.setFamily(QString::fromStdString(name));
    };
    family(save.EventFont, Main.MainMessage);
    if (Main.MessageWindow) family(save.EventFont, Main.MessageWindow->WinMessage);
    const auto padFamily = [](const std::string &name, TLetterpad *pad) {
        if (!name.empty()) pad->TextFont.Font.setFamily(QString::fromStdString(name));
    };
    padFamily(save.ReceivedFont, Main.PostLetter);
    padFamily(save.SentFont, Main.Writeing);
    padFamily(save.SentFont, Main.CarbonCopy);
    Main.MessageWindowOn = save.MessageWindowOn;
    if (Main.Config) Main.Config->CheckBox1->setChecked(save.MessageWindowOn);
    Main.move(save.MainX, save.MainY);
    if (Main.MessageWindow) Main.MessageWindow->move(save.MessageX, save.MessageY);
}

std::string TProgressSave::StartFile() {
    const std::string first = "title.mle";
    const std::string &path = Path;
    if (!On() || !TSaveFile::Exists(path)) return first;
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
    TResumeDialog dialog(&Main);
    if (dialog.exec() != QDialog::Accepted) return first;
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
