/*
 * Builds the palette of choice tiles that the player drags onto the main window. Each tile is a
 * sunken panel holding one label, and the label keeps its choice value in a dynamic property.
 * AddItem fills the labels in order and grows the fixed height to show just those tiles. The
 * palette filters the mouse events of its own panels and labels: a left press arms a tile, and
 * moving far enough starts a drag that carries the value under TSelecter::ChoiceMime. The main
 * window's drop handler reads that value and calls Choose.
 */
#include "qmb_select.h"

#include "euc2uni.h"
#include "fonts.h"
#include "keptwin.h"
#include "showmessage.h"

#include <QApplication>
#include <QDrag>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>

namespace {

// AddItem stores each label's choice value under this property name, and Value reads it back with
// toInt.
const char *const ValueProperty = "ChoiceValue";

} // namespace

TSelecter::TSelecter(QWidget &owner)
    : QWidget(&owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("Selecter");
    setWindowTitle(QStringLiteral("選択肢をドラッグしてください"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setFont(PixelFont("ＭＳ Ｐゴシック", 12));
    // The palette never keeps the program alive once the main window has gone.
    setAttribute(Qt::WA_QuitOnClose, false);
    Kept = new TKeptWindow(*this);
    // Kept on top of the main window, it would cover the questions the game asks meanwhile.
    new TBoxesAbove(*this);
    setFixedWidth(Width);
    SetHeight(294);

    QFrame **panels[] = {&Panel1, &Panel2, &Panel3, &Panel4, &Panel5, &Panel6};
    QLabel **labels[] = {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6};
    // Tile k stands at y = 8 + TileStep * k, so k = 2 is at 8 + 2 * TileStep. The panel and its
    // label both send their events to this palette, so a press on either one can begin a drag.
    for (int k = 0; k < TileCount; ++k) {
        QFrame *panel = new QFrame(this);
        panel->setObjectName(QStringLiteral("Panel%1").arg(k + 1));
        panel->setGeometry(8, 8 + TileStep * k, 233, 41);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setLineWidth(1);
        panel->setAutoFillBackground(true);
        panel->setBackgroundRole(QPalette::Button);
        panel->installEventFilter(this);

        QLabel *label = new QLabel(panel);
        label->setObjectName(QStringLiteral("Label%1").arg(k + 1));
        label->setGeometry(1, 1, TileLabelWidth, 39);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setFont(PixelFont(TileLabelFamily, TileLabelPixels));
        label->setAutoFillBackground(true);
        label->setBackgroundRole(QPalette::Button);
        QPalette black = label->palette();
        black.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(black);
        label->setProperty(ValueProperty, 0);
        label->installEventFilter(this);

        *panels[k] = Panels[k] = panel;
        *labels[k] = Labels[k] = label;
    }
    hide();
}

void TSelecter::SetHeight(int height) {
    // Fixed, so that the palette shows exactly the tiles in use and can't be resized.
    setFixedHeight(height);
}

// Only the count and height are reset, and the height still leaves room for one tile step. Labels
// keep their old text and values until AddItem overwrites them from the first one on.
void TSelecter::ClearItems() {
    ItemCount = 0;
    SetHeight(TileStep + 6);
}

void TSelecter::AddItem(const std::string &text, std::int32_t value) {
    // Items past TileCount are dropped without notice, so with six tiles a seventh AddItem changes
    // nothing.
    if (ItemCount == TileCount) return;
    QLabel *label = Labels[ItemCount];
    ++ItemCount;
    label->setProperty(ValueProperty, value);
    label->setText(TE2Uni::ConvertDirect(text));
    // What a screen reader reads for the tile.
    label->setAccessibleName(label->text());
    // Three items give a height of 3 * TileStep + 6.
    SetHeight(TileStep * ItemCount + 6);
}

std::int32_t TSelecter::Value(const QLabel *label) {
    return label->property(ValueProperty).toInt();
}

bool TSelecter::eventFilter(QObject *watched, QEvent *event) {
    auto *source = qobject_cast<QWidget *>(watched);
    // Events of widgets outside this palette go to the base class untouched.
    if (!source || source->window() != this) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            Pressed = source;
            PressedAt = mouse->position().toPoint();
        }
        // Every press is swallowed, so a tile never acts on a plain click and only a drag can
        // choose. A right press is swallowed too, but it arms nothing.
        return true;
    }
    if (event->type() == QEvent::MouseMove && Pressed == source) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if ((mouse->buttons() & Qt::LeftButton) &&
            (mouse->position().toPoint() - PressedAt).manhattanLength() >=
                QApplication::startDragDistance()) {
            // Pressed is cleared before the drag starts, so further moves can't start a second
            // drag until the next press.
            Pressed = nullptr;
            Drag(source);
        }
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        Pressed = nullptr;
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TSelecter::Drag(QWidget *source) {
    emit DragStarting(source);
    Panel1StartDrag(source);
    auto *drag = new QDrag(source);
    drag->setMimeData(DragData(source));
    // exec blocks in its own event loop until the drop or the cancel, so the drop's Choose runs
    // before the tile's colour is put back.
    drag->exec(Qt::MoveAction | Qt::CopyAction);
    Panel1EndDrag(source);
}

QMimeData *TSelecter::DragData(const QWidget *source) {
    auto *data = new QMimeData;
    // Only a label carries a value: a drag that starts on the panel's rim chooses nothing.
    if (const auto *label = qobject_cast<const QLabel *>(source))
        data->setData(ChoiceMime, QByteArray::number(Value(label)));
    return data;
}

void TSelecter::Panel1StartDrag(QWidget *source) {
    QPalette lime = source->palette();
    lime.setColor(source->backgroundRole(), QColor(0, 255, 0));
    source->setPalette(lime);
}

void TSelecter::Panel1EndDrag(QWidget *source) {
    QPalette button = source->palette();
    // The colour comes back from the palette's own Button colour rather than from a saved copy of
    // the tile's palette.
    button.setColor(source->backgroundRole(), palette().color(QPalette::Button));
    source->setPalette(button);
}
