#pragma once

#include <QObject>

class QTabWidget;
class QWidget;

// Tells the player which mail page holds a button the story waits for, while another page is in
// front: the page's tab gets a mark and the highlight colour until the player opens it. The story
// never turns the page itself; this only points at it.
class TTabCue : public QObject {
    Q_OBJECT

public:
    explicit TTabCue(QTabWidget &pages);

    // A button now waits on the page: cue its tab, unless the page is already in front.
    void Cue(QWidget *page);
    bool Cued(QWidget *page) const;
    // Every tab plain again, as when the story starts.
    void UncueAll();

private slots:
    void PageOpened(int index);

private:
    void Uncue(int index);
    QTabWidget &Pages;
};
