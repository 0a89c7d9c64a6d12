#include "choicekeys.h"

#include "qmb_select.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>

TChoiceKeys::TChoiceKeys(TSelecter &palette, TChoose choose)
    : QObject(&palette), Palette(palette), Choose(std::move(choose)) {
    Palette.installEventFilter(this);
    for (QLabel *label : {Palette.Label1, Palette.Label2, Palette.Label3, Palette.Label4,
                          Palette.Label5, Palette.Label6})
        label->installEventFilter(this);
    for (QFrame *panel : {Palette.Panel1, Palette.Panel2, Palette.Panel3, Palette.Panel4,
                          Palette.Panel5, Palette.Panel6})
        panel->installEventFilter(this);
    connect(&Palette, &TSelecter::DragStarting, this, [this] { Mark(0); });
}

bool TChoiceKeys::Key(const QKeyEvent &key) {
    if (!Palette.isVisible() || Palette.ItemCount == 0) return false;
    const int count = Palette.ItemCount;
    switch (key.key()) {
    case Qt::Key_Down:
    case Qt::Key_Right:
        Mark(MarkedTile % count + 1);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Left:
        Mark(MarkedTile <= 1 ? count : MarkedTile - 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Nothing is marked until an arrow key marks it: a key meant for the page before the
        // choice came chooses nothing.
        if (MarkedTile > 0 && !key.isAutoRepeat()) ChooseTile(MarkedTile);
        return true;
    default:
        break;
    }
    if (key.key() >= Qt::Key_1 && key.key() <= Qt::Key_6) {
        const int tile = key.key() - Qt::Key_0;
        if (tile <= count && !key.isAutoRepeat()) ChooseTile(tile);
        return true;
    }
    return false;
}

bool TChoiceKeys::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        if (watched == &Palette && Key(static_cast<const QKeyEvent &>(*event))) return true;
        break;
    case QEvent::MouseButtonPress:
        PressedTile = TileOf(watched);
        break;
    case QEvent::MouseButtonRelease:
        // The release comes to where the button went down.
        ClickedTile = PressedTile;
        PressedTile = 0;
        break;
    case QEvent::MouseButtonDblClick:
        // A tile's label or the rim of its panel: the tile's value either way. The double click's
        // first click must have been on the tile: one on the button that brought the choice
        // would choose a phrase the player never saw.
        if (const int tile = TileOf(watched)) {
            if (tile == ClickedTile) ChooseTile(tile);
            return true;
        }
        break;
    case QEvent::Show:
    case QEvent::Hide:
        if (watched == &Palette) {
            Mark(0);
            PressedTile = ClickedTile = 0;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

int TChoiceKeys::TileOf(const QObject *watched) const {
    for (int tile = 1; tile <= Palette.ItemCount; ++tile) {
        const QLabel *label = Palette.findChild<QLabel *>(QStringLiteral("Label%1").arg(tile));
        if (watched == label || watched == label->parent()) return tile;
    }
    return 0;
}

void TChoiceKeys::ChooseTile(int tile) {
    const auto *label = Palette.findChild<QLabel *>(QStringLiteral("Label%1").arg(tile));
    if (!label || tile > Palette.ItemCount || !Palette.isVisible()) return;
    Choose(TSelecter::Value(label));
}

void TChoiceKeys::Mark(int tile) {
    // The marked tile wears the colour of a dragged one. The tiles are found by name: the palette's
    // hide as it is destroyed comes here when only its QWidget part is left.
    for (int at = 1; at <= TSelecter::TileCount; ++at) {
        auto *label = Palette.findChild<QLabel *>(QStringLiteral("Label%1").arg(at));
        QPalette colours = label->palette();
        colours.setColor(label->backgroundRole(), at == tile
                                                      ? QColor(0, 255, 0)
                                                      : Palette.palette().color(QPalette::Button));
        label->setPalette(colours);
    }
    MarkedTile = tile;
}
