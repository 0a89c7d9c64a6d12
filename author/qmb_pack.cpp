// qmb-pack SRC DST: turns a folder of UTF-8 sources into a scenario folder (EUC-JP scripts,
// pictures copied) and checks it as qmb-lint does. Exit status 0 clean, 1 warnings only, 2 errors
// of the check or a source refused (then nothing is written).

#include "QMBLint.h"
#include "QMBPack.h"
#include "bitmap.h"

#include <QGuiApplication>

#include <iostream>

int main(int argc, char **argv) {
    SetBitmapAllocationLimit();
    qputenv("QT_QPA_PLATFORM", "offscreen"); // the check measures phrases in the palette's font
    QGuiApplication application(argc, argv);
    if (argc != 3 || argv[1][0] == '-' || argv[2][0] == '-') {
        std::cerr << "usage: qmb-pack SRC DST\n";
        return 64;
    }
    TQMBPack pack(argv[1], argv[2]);
    try {
        if (!pack.Pack()) {
            for (const std::string &error : pack.Errors)
                std::cout << error << "\n";
            return 2;
        }
    } catch (const std::exception &error) {
        std::cerr << "qmb-pack: " << error.what() << "\n";
        return 2;
    }
    TQMBLint lint(argv[2]);
    try {
        lint.Check();
    } catch (const std::exception &error) {
        lint.Findings.push_back(
            {argv[2], 1, 1, true, std::string("the check stopped: ") + error.what()});
    }
    for (const auto &finding : lint.Findings)
        std::cout << TQMBLint::Text(finding) << "\n";
    return lint.ExitStatus();
}
