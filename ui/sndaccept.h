#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The send confirmation: the player posts the letter or writes it again. Its result is 1 to post;
// anything else (6 from "書き直す", or a close by the window manager) means rewrite.
class TDoSendAccept : public QDialog {
    Q_OBJECT

public:
    static constexpr int Send = 1;
    static constexpr int Rewrite = 6;

    explicit TDoSendAccept(QWidget *parent = nullptr);

    QLabel *Label1;
    QPushButton *Accept;
    QPushButton *Retry;

private slots:
    void AcceptClick();
    void RetryClick();
};
