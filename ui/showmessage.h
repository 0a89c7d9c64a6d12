#pragma once

#include <QObject>
#include <QString>

#include <string>

class QWidget;

// The game's one way to tell the player of a failure it goes on from, such as a picture that
// can't be loaded: a modal box with the text and an OK button, which returns when it is closed.
void ShowMessage(const QString &text, QWidget *parent = nullptr);

// What the box says of a picture file that can't be loaded: its name, then " がオープンできません".
QString CannotOpen(const std::string &file);
// The same, with why on a line of its own, as the checker says it after the name.
QString CannotOpen(const std::string &file, const std::string &why);

// The message box's caption, the application's title.
inline const QString ApplicationTitle = QStringLiteral("Lunaletta");

// Keeps every box and dialog the game shows above the windows that stay on top of the main
// window (the choice palette, the message window, the backlog), so none of them covers a question:
// a box is put on top as it is shown, and raised again when one of those windows comes up while
// it is open. Watches the whole application for as long as its owner lives.
class TBoxesAbove : public QObject {
public:
    explicit TBoxesAbove(QObject &owner);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool RaisePosted = false;

    void RaiseBoxes();
};
