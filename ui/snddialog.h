#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The write-a-reply notice: tells the player that a letter is to be answered.
class TSendDialog : public QDialog {
    Q_OBJECT

public:
    explicit TSendDialog(QWidget *parent = nullptr);

    QLabel *Label1;
    QPushButton *Accept;

private slots:
    void AcceptClick();
};
