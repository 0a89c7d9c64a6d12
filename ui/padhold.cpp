#include "padhold.h"

#include <QWidget>

void TPadHold::Pair(QWidget *pad, QWidget *list) {
    Pairs.push_back({pad, list, false});
}

void TPadHold::Hold(QWidget *pad) {
    for (TPair &pair : Pairs)
        if (pair.Pad == pad && !pair.Held) {
            pair.Held = true;
            // A disabled list also closes its open drop-down, so a pick begun earlier can't land.
            pair.List->setEnabled(false);
        }
}

void TPadHold::ReleaseAll() {
    for (TPair &pair : Pairs)
        if (pair.Held) {
            pair.Held = false;
            pair.List->setEnabled(true);
        }
}
