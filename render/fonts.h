#pragma once

#include <QColor>
#include <QFont>

#include <array>

// The font a view writes in. Qt keeps the ink colour apart from the font; the game changes both
// with its bold and colour codes, so a view's font carries both.
struct TTextFont {
    QFont Font;
    QColor Colour;

    // Acts on a bold or colour code; "/col" goes back to the view's starting colour. False for
    // every other command byte.
    bool ApplyStyleCode(unsigned char command, QColor startColour);
};

// A family that scenarios and the views name, and the installed Japanese family drawn for it.
struct TFontSubstitution {
    const char *Family;
    const char *Installed;
};

// Every family the game names. The desktop has none of them; the IPA families stand in, with the
// same metrics as the families the names stand for, so no text comes out as empty boxes.
extern const std::array<TFontSubstitution, 6> FontSubstitutions;

// Tells Qt to draw the named families in the installed ones. Safe to call more than once; the
// views call it as they are built, and start-up calls it before any window exists.
void RegisterFontSubstitutions();

// The views' starting font: the family at the size in points, plain, in the colour.
TTextFont MakeTextFont(const char *family, int pointSize, QColor colour);

// A form's font: the family at a height in pixels, as the forms give their fonts.
QFont PixelFont(const char *family, int pixels);

// The label of a choice palette tile: its width inside the tile's one-pixel rim, and the font
// its phrase is drawn in. The palette draws with these and the checker measures with them, so a
// phrase the checker passes fits the tile.
constexpr int TileLabelWidth = 231;
constexpr const char *TileLabelFamily = "jis-fixed";
constexpr int TileLabelPixels = 16;
