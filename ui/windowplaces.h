#pragma once

#include "QMBSave.h"

#include <QRect>

class QWidget;

// Where the main window and the message window stand, kept in a save and put back when the player
// goes on from it. Both ways it is the frame's top left corner, as the window manager places a
// window, so that a resumed window stands exactly where it stood.
class TWindowPlaces {
public:
    // The window's frame position; a window the player has never seen placed has none, nor has
    // one just shown that the window manager has not placed yet.
    static TWindowPlace Take(const QWidget &window, bool placed);
    // Puts the window's frame at the place, when it is one and the window would still be mostly
    // on a screen that is there now; else the window manager places it. False when not put back.
    // Best before the window is shown: the place then goes to the window manager with the window,
    // as the frame's; a window shown but not yet framed would be moved by its client area.
    static bool PutBack(QWidget &window, const TWindowPlace &place);
    // At least half of the frame is on the screens present.
    static bool MostlyOnScreen(const QRect &frame);
};
