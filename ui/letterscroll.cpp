/*
 * Records, for each letter pad's scroll box, whether its vertical bar follows the bottom. Open and
 * Follow find or register the box through Box, set that flag, and move the bar to its top or
 * bottom.
 */
#include "letterscroll.h"

#include <QScrollArea>
#include <QScrollBar>

TLetterScrolls::TLetterScrolls(QObject *owner) : QObject(owner) {}

TLetterScrolls::TBox *TLetterScrolls::Box(QWidget *pad) {
    // A pad lies in its scroll box's viewport.
    QWidget *viewport = pad ? pad->parentWidget() : nullptr;
    auto *scroll = viewport ? qobject_cast<QScrollArea *>(viewport->parentWidget()) : nullptr;
    if (!scroll) return nullptr;
    QScrollBar *bar = scroll->verticalScrollBar();
    for (TBox &box : Boxes)
        if (box.Bar == bar) return &box;
    Boxes.push_back({bar, false});
    // Connected once for each bar. While its box follows, a growing range pulls the bar to the new
    // maximum: a range of 0..300 that becomes 0..420 moves the bar to 420.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        for (const TBox &box : Boxes)
            if (box.Bar == bar && box.Following) bar->setValue(maximum);
    });
    return &Boxes.back();
}

void TLetterScrolls::Open(QWidget *pad) {
    if (TBox *box = Box(pad)) {
        box->Following = false;
        box->Bar->setValue(box->Bar->minimum());
    }
}

void TLetterScrolls::Follow(QWidget *pad) {
    if (TBox *box = Box(pad)) {
        box->Following = true;
        box->Bar->setValue(box->Bar->maximum());
    }
}
