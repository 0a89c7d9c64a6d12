// GoogleTest's main for tests of widgets: a QApplication exists for every case, and pictures load
// under the game's allocation limit. Without a display the tests draw offscreen, also when CTest
// lists the cases at build time.

#include "bitmap.h"

#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    SetBitmapAllocationLimit();
    // Settings and saves go to a folder of the tests' own, never the player's.
    QStandardPaths::setTestModeEnabled(true);
    return RUN_ALL_TESTS();
}
