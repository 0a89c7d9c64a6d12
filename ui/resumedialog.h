#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// Asked at start-up when a save of this scenario is kept: go on from it, or begin the story anew.
// Going on is the default, also when the question is closed or escaped, so that nothing but the
// player's confirmed choice gives the save up; "はじめから" asks first, as the menu's does.
class TResumeDialog : public QDialog {
    Q_OBJECT

public:
    // What exec() gives for "はじめから", confirmed; Accepted is "つづきから".
    static constexpr int Begin = 2;

    explicit TResumeDialog(QWidget *parent = nullptr);

    QLabel *Question;
    QPushButton *Continue; // "つづきから"
    QPushButton *Restart;  // "はじめから"

public slots:
    // Escape, the window manager's close: the default, "つづきから".
    void reject() override;

private slots:
    void RestartClick();
};
