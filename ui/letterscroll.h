#pragma once

#include <QObject>

#include <vector>

class QScrollBar;
class QWidget;

// Where the scroll box of a letter pad stands: at the letter's start when a letter opens, where
// reading begins, or at its newest line while it is written, where the player looks. A scroll box
// learns a pad's new size only while the pad's page is in view, so a box that follows its letter
// goes on following when it learns it, once the player opens the page.
class TLetterScrolls : public QObject {
public:
    explicit TLetterScrolls(QObject *owner);

    // Shows the start of the pad's letter and stops following it.
    void Open(QWidget *pad);
    // Shows the pad's newest line, now and whenever the letter grows.
    void Follow(QWidget *pad);

private:
    struct TBox {
        QScrollBar *Bar;
        bool Following;
    };
    std::vector<TBox> Boxes;
    TBox *Box(QWidget *pad);
};
