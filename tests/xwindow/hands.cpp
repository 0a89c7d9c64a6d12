/*
 * Carries out a player's mouse moves on the game in a real X session, repeating each until a
 * window appears or goes. FindMain must succeed first, because At places points from the Client
 * rect it records; PaletteOpen, Notice and SendAccept store the found window in Palette or Dialog,
 * which Tile and Answer then read.
 */
#include "hands.h"

#include <algorithm>

bool THands::FindMain(int milliseconds) {
    if (!Session.WaitFor([&] { return Session.FindWindow("Lunaletta for Tovex", Main); },
                         milliseconds))
        return false;
    // Bottom 401 rows, 630 wide: a window whose bottom is 500 gives a client top of 100.
    Client = QRect(Main.x(), Main.bottom() + 1 - 401, 630, 401);
    return true;
}

QPoint THands::Tile(int k) const {
    // Tiles lie 48 pixels apart below an 8-pixel margin: tile 2 of a palette at (0,0) is centred
    // at (124, 76).
    return Palette.topLeft() + QPoint(8 + 116, 8 + 48 * (k - 1) + 20);
}

bool THands::PaletteOpen() { return Session.FindWindow("選択肢をドラッグ", Palette); }

bool THands::PaletteGone() { return !Session.FindWindow("選択肢をドラッグ", Palette); }

bool THands::Choose(int k, QPoint target) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!Session.WaitFor([&] { return PaletteOpen(); })) return false;
        Session.Drag(Tile(k), target);
        // A palette still open after 3 seconds counts as a lost drag, so the loop tries again,
        // three times in all.
        if (Session.WaitFor([&] { return PaletteGone(); }, 3000)) return true;
    }
    Keep(Session.Shot(QRect(0, 0, 1024, 768)), "failed-drop.png");
    return false;
}

bool THands::Press(QPoint point, const std::function<bool()> &effect, int milliseconds) {
    return Session.WaitFor([&] {
        // Each round clicks again, then gives the effect 1.5 seconds before the next click.
        Session.Click(At(point));
        return Session.WaitFor(effect, 1500);
    }, milliseconds);
}

bool THands::Notice(int width) {
    return Session.FindWindow("^Lunaletta$", Dialog) && Dialog.width() == width;
}

bool THands::Answer(int width, QPoint button) {
    return Session.WaitFor([&] {
        Session.Click(Dialog.topLeft() + button);
        return Session.WaitFor([&] { return !Notice(width); }, 1500);
    });
}

bool THands::OpenList(QPoint point) {
    const QStringList before = Session.GameWindows();
    Session.Click(At(point));
    return Session.WaitFor([&] {
        // Any title that was not in the list taken before the click counts as the popup.
        const QStringList now = Session.GameWindows();
        return std::any_of(now.begin(), now.end(),
                           [&](const QString &window) { return !before.contains(window); });
    }, 5000);
}

bool THands::SendAccept() { return Session.FindWindow("Send Accept", Dialog); }
