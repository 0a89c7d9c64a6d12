#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

// The picture screen with the message view laid over its lower part, as the main window shows
// them. The one place that knows where the view sits and what background it gets there, for the
// game and for the authors' tools that draw its screens offscreen.
namespace Screen {

inline constexpr QRect Area{0, 0, 632, 401};
inline constexpr QPoint MessageAt{24, 248};

// The message view's background over what the screen shows: blue under a grey frame, ANDed with
// the screen under the view, so that inside the frame only the picture's blue is left and on the
// frame only the top bit of each colour.
QImage MessageBackground(const QImage &screen);

// The message window's background: its picture "mesback.bmp" as loaded, or, when that is missing
// or broken, a dark one of the window's size, so that the white text stays readable and the
// window still takes clicks.
QImage MessageWindowBackground(QImage loaded);

// What the player sees of the main window during an event: the screen with the view's picture
// drawn over it where the view sits.
QImage WithMessage(const QImage &screen, const QImage &view);

} // namespace Screen
