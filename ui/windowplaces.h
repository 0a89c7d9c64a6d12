#pragma once

#include "QMBSave.h"

#include <QRect>

class QWidget;

// Where the main window and the message window stand, kept in a save and put back when the player
// goes on from it. Both ways it is the frame's top left corner, as the window manager places a
// window, so that a resumed window stands exactly where it stood.
class TWindowPlaces {
public:
    // The window's frame position; a window the player has never seen placed has none.
    static TWindowPlace Take(const QWidget &window, bool placed);
    // Moves the window's frame to the place, when it is one and the window would still be mostly
    // on a screen that is there now; else the window manager places it. False when not moved.
    // Only before the window is first made on the display: the toolkit takes a place given then
    // as the frame's, but once made and still hidden as the client area's.
    static bool PutBack(QWidget &window, const TWindowPlace &place);
    // At least half of the frame is on the screens present.
    static bool MostlyOnScreen(const QRect &frame);
};
