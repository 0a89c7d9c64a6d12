#pragma once

#include <QString>

#include <string>

class QWidget;

// The game's one way to tell the player of a failure it goes on from, such as a picture that
// can't be loaded: a modal box with the text and an OK button, which returns when it is closed.
void ShowMessage(const QString &text, QWidget *parent = nullptr);

// What the box says of a picture file that can't be loaded: its name, then " がオープンできません".
QString CannotOpen(const std::string &file);

// The message box's caption, the application's title.
inline const QString ApplicationTitle = QStringLiteral("Lunaletta");
