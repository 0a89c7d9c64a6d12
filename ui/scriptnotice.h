#pragma once

#include <QString>

#include <string>

class QWidget;

// What the player is told of a script file that looks like UTF-8 rather than EUC-JP: its text
// shows as garbage, the story goes on, and the author learns how to convert the file.
class TScriptNotice {
public:
    // The box's text: one Japanese sentence, then the command that converts the file.
    static QString Utf8Text(const std::string &file);
    // The stderr line, without its end.
    static std::string Utf8Line(const std::string &file);
    // Writes the stderr line and shows the box; returns when the player has closed it.
    static void TellUtf8(const std::string &file, QWidget *parent);
};
