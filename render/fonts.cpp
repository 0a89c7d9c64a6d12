#include "fonts.h"

#include "pieces.h"

#include <mutex>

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

QFont PixelFont(const char *family, int pixels) {
    QFont font(QString::fromUtf8(family));
    font.setPixelSize(pixels);
    // The forms' captions are fixed texts that the installed family covers whole; without merging,
    // Qt skips asking fontconfig for fallback families, a fifth of the game's start-up.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}
