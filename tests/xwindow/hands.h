#pragma once

#include "session.h"

#include <QPoint>
#include <QRect>

#include <functional>

// The player's hands on the game in a real session: where the main window's components and the
// dialogs' buttons lie, and the moves a player makes on them with the mouse, each repeated until
// the game shows it has answered.
class THands {
public:
    // Where the components lie in the main window's client area. The page control's tab bar
    // height comes from the theme; the points are chosen to lie inside their targets for any bar
    // of 18 to 28 pixels.
    static inline const QPoint DeskTab{36, 18};
    static inline const QPoint MailboxTab{95, 18};
    static inline const QPoint PostedTab{150, 18};
    static inline const QPoint AlbumTab{205, 18};
    static inline const QPoint StartWritePoint{73, 52};
    static inline const QPoint SendWritePoint{553, 52};
    static inline const QPoint ReceiveDonePoint{513, 45};
    // The list of letters on the mailbox's and the posted letters' pages, and the album's.
    static inline const QPoint SelectPoint{80, 46};
    // The buttons of the dialogs, from their top left corners: the new letter's notice (開封する),
    // the notice after reading (つづく), and Send Accept's 手紙を送る and 書き直す.
    static inline const QPoint OpenButton{92, 72};
    static inline const QPoint ContinueButton{164, 64};
    static inline const QPoint SendButton{93, 68};
    static inline const QPoint RewriteButton{181, 68};
    // The widths of the two notices, which share a title.
    static constexpr int LetterNoticeWidth = 189;
    static constexpr int ReadNoticeWidth = 333;

    explicit THands(TSession &session) : Session(session) {}

    // Waits for the main window; its client area is its lowest 401 rows, under the menu bar.
    bool FindMain(int milliseconds = 60000);
    // The point of the client area on the screen.
    QPoint At(QPoint point) const { return Client.topLeft() + point; }
    // The middle of the palette's k-th tile.
    QPoint Tile(int k) const;
    bool PaletteOpen();
    bool PaletteGone();
    // Drags the tile onto the target; a drag that the session lost on the way is tried again, a
    // drop that the game ignores fails every time.
    bool Choose(int k, QPoint target);
    // Clicks the point of the client area until the effect shows: a click that comes before the
    // button is shown does nothing.
    bool Press(QPoint point, const std::function<bool()> &effect, int milliseconds = 15000);
    // Whether the notice of the width is open; it is then in Dialog.
    bool Notice(int width);
    // Clicks the notice's button until the notice of the width has gone.
    bool Answer(int width, QPoint button);
    // Clicks the list at the point of the client area and waits for its popup, a window of the
    // game's that was not on screen before; false when none came.
    bool OpenList(QPoint point);
    // Whether Send Accept is open; it is then in Dialog.
    bool SendAccept();

    QRect Main, Client, Palette, Dialog;

private:
    TSession &Session;
};
