#pragma once

#include <QObject>

#include <functional>
#include <initializer_list>

class QDragMoveEvent;
class QDropEvent;
class QWidget;

// The places of the main window where the player drops a phrase from the palette. Each takes
// the drag and the drop the same way and hands them to the window's handlers; a place is a
// widget and, for a scroll box, the box with all it shows, so a phrase dropped on the grey
// beside or below a letter counts as one dropped on the letter.
class TDropTargets : public QObject {
public:
    using TDragOver = std::function<void(QDragMoveEvent *)>;
    using TDrop = std::function<void(QDropEvent *)>;

    TDropTargets(QObject *owner, TDragOver dragOver, TDrop drop);

    // Takes drops on the widget.
    void Add(QWidget *target);
    // Takes drops on the scroll box, its viewport, its scroll bars and what it holds.
    void AddScrollBox(QWidget *scrollBox);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TDragOver DragOver;
    TDrop Drop;
};
