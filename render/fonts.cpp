#include "fonts.h"

#include "pieces.h"

#include <QFontDatabase>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

const std::array<TFontSubstitution, 6> FontSubstitutions = {{
    {"jis-fix", "IPAGothic"},
    {"jis-fixed", "IPAGothic"},
    {"ＭＳ ゴシック", "IPAGothic"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"ＭＳ 明朝", "IPAMincho"},
    {"Helvetica", "IPAPGothic"},
}};

void RegisterFontSubstitutions() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        for (const auto &substitution : FontSubstitutions)
            QFont::insertSubstitution(QString::fromUtf8(substitution.Family),
                                      QString::fromUtf8(substitution.Installed));
    });
}

TTextFont MakeTextFont(const char *family, int pointSize, QColor colour) {
    QFont font(QString::fromUtf8(family));
    font.setPointSize(pointSize);
    return {font, colour};
}

bool TTextFont::ApplyStyleCode(unsigned char command, QColor startColour) {
    switch (command) {
    case DisplayCode::BoldOn:
    case DisplayCode::BoldOff:
        Font.setBold(command == DisplayCode::BoldOn);
        return true;
    case DisplayCode::ColourOn:
        Colour = QColor(Qt::magenta);
        return true;
    case DisplayCode::ColourOff:
        Colour = startColour;
        return true;
    default:
        return false;
    }
}

namespace {

// A family that is not installed is asked for by the name that stands in for it: Qt ends up
// there too, but only after asking fontconfig for the missing family's fallbacks, some 3 % of
// the game's start-up. Looked up once a family.
QString InstalledFamily(const char *family) {
    RegisterFontSubstitutions();
    static std::mutex guard;
    static std::map<std::string, QString> known;
    const std::lock_guard lock(guard);
    auto found = known.find(family);
    if (found == known.end()) {
        // Not hasFamily, which asks fontconfig about the name as well.
        const QStringList installed = QFontDatabase::families();
        const auto named = [&](const QString &name) {
            return std::find_if(installed.begin(), installed.end(), [&](const QString &one) {
                return one.compare(name, Qt::CaseInsensitive) == 0;
            });
        };
        const QString asked = QString::fromUtf8(family);
        auto chosen = named(asked);
        if (chosen == installed.end()) chosen = named(QFont::substitute(asked));
        // With neither installed, Qt is left to find what it can.
        found = known.emplace(family, chosen == installed.end() ? asked : *chosen).first;
    }
    return found->second;
}

} // namespace

QFont PixelFont(const char *family, int pixels) {
    QFont font(InstalledFamily(family));
    font.setPixelSize(pixels);
    // The forms' captions are fixed texts that the installed family covers whole; without merging,
    // Qt skips asking fontconfig for fallback families, a fifth of the game's start-up.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}
