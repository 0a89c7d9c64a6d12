/*
 * Builds the two forms of the UTF-8 warning for a script file, the box text and a stderr line,
 * each ending with the command that TScenarioFolder::Utf8Conversion gives for the file. TellUtf8
 * writes the line first, then shows the box.
 */
#include "scriptnotice.h"

#include "QMBFolder.h"
#include "showmessage.h"

#include <cstdio>

QString TScriptNotice::Utf8Text(const std::string &file) {
    // Names are lowered ASCII by the scanner, so the name converts as it stands.
    return QStringLiteral("シナリオファイル %1 は UTF-8 で書かれているようです。EUC-JP "
                          "に変換してください:\n\n%2")
        .arg(QString::fromStdString(file),
             QString::fromStdString(TScenarioFolder::Utf8Conversion(file)));
}

std::string TScriptNotice::Utf8Line(const std::string &file) {
    return "lunaletta: " + file +
           ": the file looks like UTF-8, but scripts are EUC-JP; convert it: " +
           TScenarioFolder::Utf8Conversion(file);
}

void TScriptNotice::TellUtf8(const std::string &file, QWidget *parent) {
    std::fprintf(stderr, "%s\n", Utf8Line(file).c_str());
    // Flushed so the line reaches the terminal before the modal box holds the thread.
    std::fflush(stderr);
    ShowMessage(Utf8Text(file), parent);
}
