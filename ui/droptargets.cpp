/*
 * Hands drag and drop events from chosen widgets to two handlers given at construction. Add lets a
 * widget take drops and sends its events through this filter; AddScrollBox does the same for a
 * scroll area, its viewport and both its scroll bars.
 */
#include "droptargets.h"

#include <QAbstractScrollArea>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QScrollBar>
#include <QWidget>

TDropTargets::TDropTargets(QObject *owner, TDragOver dragOver, TDrop drop)
    : QObject(owner), DragOver(std::move(dragOver)), Drop(std::move(drop)) {}

void TDropTargets::Add(QWidget *target) {
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

void TDropTargets::AddScrollBox(QWidget *scrollBox) {
    Add(scrollBox);
    if (auto *area = qobject_cast<QAbstractScrollArea *>(scrollBox)) {
        Add(area->viewport());
        Add(area->verticalScrollBar());
        Add(area->horizontalScrollBar());
    }
}

// Installed on the targets alone: every event seen here is one of theirs.
bool TDropTargets::eventFilter(QObject *, QEvent *event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        DragOver(static_cast<QDragMoveEvent *>(event));
        // Returning true keeps the target's own drag handling from running, so only the handler
        // decides on the drag.
        return true;
    case QEvent::Drop:
        Drop(static_cast<QDropEvent *>(event));
        return true;
    default:
        return false;
    }
}
