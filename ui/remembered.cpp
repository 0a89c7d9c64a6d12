/*
 * Reads and writes the player's remembered configuration through QSettings, one key per choice
 * under "config/". Over lays the stored values onto the settings it is given, MusicOn reads the
 * music switch alone, and Remember writes every key at once and flushes them.
 */
#include "remembered.h"

#include "showmessage.h"

namespace {

const QString EventFontKey = QStringLiteral("config/eventFont");
const QString ReceivedFontKey = QStringLiteral("config/receivedFont");
const QString SentFontKey = QStringLiteral("config/sentFont");
const QString MessageWindowKey = QStringLiteral("config/messageWindow");
const QString MusicKey = QStringLiteral("config/music");

} // namespace

// A new QSettings is made on each call, in user scope, with the title as both organisation and
// application, so each caller holds its own copy.
QSettings TRemembered::Settings() {
    return QSettings(QSettings::UserScope, ApplicationTitle, ApplicationTitle);
}

TPlayerSettings TRemembered::Over(TPlayerSettings settings) {
    const QSettings kept = Settings();
    // An empty or absent name keeps the given family: a stored "" leaves settings.EventFont as it
    // was passed in.
    const auto family = [&](const QString &key, std::string &font) {
        const QString name = kept.value(key).toString();
        if (!name.isEmpty()) font = name.toStdString();
    };
    family(EventFontKey, settings.EventFont);
    family(ReceivedFontKey, settings.ReceivedFont);
    family(SentFontKey, settings.SentFont);
    // Tested with contains() rather than given a default, so with no key stored the caller's
    // MessageWindowOn stays, true or false.
    if (kept.contains(MessageWindowKey))
        settings.MessageWindowOn = kept.value(MessageWindowKey).toBool();
    return settings;
}

bool TRemembered::MusicOn() {
    // With no key stored, music is off.
    return Settings().value(MusicKey, false).toBool();
}

void TRemembered::Remember(const TPlayerSettings &settings, bool musicOn) {
    QSettings kept = Settings();
    kept.setValue(EventFontKey, QString::fromStdString(settings.EventFont));
    kept.setValue(ReceivedFontKey, QString::fromStdString(settings.ReceivedFont));
    kept.setValue(SentFontKey, QString::fromStdString(settings.SentFont));
    kept.setValue(MessageWindowKey, settings.MessageWindowOn);
    kept.setValue(MusicKey, musicOn);
    // sync() writes all five keys to storage before Remember returns.
    kept.sync();
}
