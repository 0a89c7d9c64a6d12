#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// Asked at start-up when a save of this scenario is kept: go on from it, or begin the story anew.
// Accepted means "つづきから".
class TResumeDialog : public QDialog {
    Q_OBJECT

public:
    explicit TResumeDialog(QWidget *parent = nullptr);

    QLabel *Question;
    QPushButton *Continue; // "つづきから"
    QPushButton *Restart;  // "はじめから"
};
