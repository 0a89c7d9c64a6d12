#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The mail-arrived notice: holds the story up until the player opens the letter.
class TReceiveDialog : public QDialog {
    Q_OBJECT

public:
    explicit TReceiveDialog(QWidget *parent = nullptr);

    QLabel *Message;
    QPushButton *Accept;

private slots:
    void AcceptClick();
};

// Story dialogs have a caption but no title-bar buttons, and come up centred on the screen.
void PrepareStoryDialog(QDialog *dialog, const QString &caption, QSize size);
// A font by family and pixel height, as the forms give them.
QFont DialogFont(const char *family, int pixels);
