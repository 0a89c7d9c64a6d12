#pragma once

#include <string>

// How a phrase fits a tile of the choice palette: the tile's label, font and wrapping as the
// palette sets them, measured with the game's own font and converter.
class TTileFit {
public:
    static constexpr int Lines = 2; // what a tile's height shows

    // The lines the phrase (script text) takes on a tile; 0 when no font can be measured, which
    // needs a running QGuiApplication.
    static int LinesOf(const std::string &phrase);
};
