#pragma once

#include <QObject>

#include <cstdint>
#include <functional>

class QKeyEvent;
class TSelecter;

// Choosing a phrase without a drag: the number keys 1 to 6 choose that tile, the arrow keys mark a
// tile and Return or Enter chooses the marked one, and a double click chooses the tile clicked.
// Each hands the tile's value to the same choosing as a drop on the main window. A double click
// whose first click was not on the tile, as when the palette came up under the pointer between
// the two, chooses nothing; a drag takes the mark away, as it takes its colour.
class TChoiceKeys : public QObject {
public:
    using TChoose = std::function<void(std::int32_t value)>;

    TChoiceKeys(TSelecter &palette, TChoose choose);

    // A key pressed while the palette is open, on the palette or on the main window; true when it
    // was one of the palette's.
    bool Key(const QKeyEvent &key);
    // The tile marked by the arrow keys, 0 for none.
    int Marked() const { return MarkedTile; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TSelecter &Palette;
    TChoose Choose;
    int MarkedTile = 0;
    // Since the palette was shown: the tile the button went down on, and the tile last clicked
    // whole, pressed and released on it.
    int PressedTile = 0;
    int ClickedTile = 0;

    // The tile in use whose label or panel the object is; 0 for none.
    int TileOf(const QObject *watched) const;
    void ChooseTile(int tile);
    void Mark(int tile);
};
