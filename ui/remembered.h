#pragma once

#include "QMBSave.h"

#include <QSettings>

// The player's choices that outlive a run, kept in the desktop's settings: the configuration
// dialog's fonts, message window and music. Each is written only when the player changes it, so
// a player who never opens the dialog has nothing written; the saving switch is kept here too.
class TRemembered {
public:
    // The game's settings file (~/.config/Lunaletta/Lunaletta.conf on a usual desktop).
    static QSettings Settings();

    // The remembered choices laid over the given ones: what the player never changed keeps what
    // is given.
    static TPlayerSettings Over(TPlayerSettings settings);
    static bool MusicOn();

    // The player changed a choice: all of them are kept as they now are.
    static void Remember(const TPlayerSettings &settings, bool musicOn);
};
