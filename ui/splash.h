#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// The about box: the correspondence kernel's name and version, the program's icon and a credit
// line, opened from the file menu.
class TInformation : public QDialog {
    Q_OBJECT

public:
    explicit TInformation(QWidget *parent = nullptr);

    QFrame *Bevel1;
    QLabel *Image1;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QPushButton *Button1;

private slots:
    void Button1Click();
};

// The program's icon, also the windows' icon.
QIcon ProgramIcon();
