// qmb-lint [--json] [--] DIR: checks a scenario folder and prints each finding as
// file:line:column: error|warning: message. Exit status 0 clean, 1 warnings only, 2 errors.

#include "QMBLint.h"
#include "bitmap.h"

#include <QGuiApplication>

#include <cstring>
#include <iostream>

int main(int argc, char **argv) {
    SetBitmapAllocationLimit();
    // Phrases are measured in the palette's font, which needs a GUI application; no window is
    // ever shown, so none is needed from the desktop.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    bool json = false;
    const char *folder = nullptr;
    bool options = true; // "--" ends them: a folder may be named like one
    const auto usage = [] {
        std::cerr << "usage: qmb-lint [--json] [--] DIR\n";
        return 64;
    };
    for (int at = 1; at < argc; ++at) {
        if (options && std::strcmp(argv[at], "--") == 0)
            options = false;
        else if (options && std::strcmp(argv[at], "--json") == 0)
            json = true;
        else if (!folder && (!options || argv[at][0] != '-'))
            folder = argv[at];
        else
            return usage();
    }
    if (!folder) return usage();
    TQMBLint lint(folder);
    try {
        lint.Check();
    } catch (const std::exception &error) {
        // Whatever stopped the check, the author learns of it as of any other error.
        lint.Findings.push_back(
            {folder, 1, 1, true, std::string("the check stopped: ") + error.what()});
    }
    if (json)
        std::cout << TQMBLint::Json(lint.Findings) << "\n";
    else
        for (const auto &finding : lint.Findings)
            std::cout << TQMBLint::Text(finding) << "\n";
    return lint.ExitStatus();
}
