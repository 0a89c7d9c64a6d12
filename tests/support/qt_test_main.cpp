// GoogleTest's main for tests of widgets: a QApplication exists for every case, and pictures load
// under the game's allocation limit. Without a display the tests draw offscreen, also when CTest
// lists the cases at build time.

#include "bitmap.h"

#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Each test process has a HOME of its own, made before Qt reads it and removed as it ends: the
// game remembers the player's choices in the desktop's settings, and a choice one test makes
// must not reach another running beside it, nor the player's own.
struct TScratchHome {
    TScratchHome() {
        char name[] = "/tmp/lunaletta-home-XXXXXX";
        if (!::mkdtemp(name)) return;
        Path = name;
        ::setenv("HOME", name, 1);
        for (const char *variable :
             {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            ::unsetenv(variable);
    }
    ~TScratchHome() {
        std::error_code ignored;
        if (!Path.empty()) std::filesystem::remove_all(Path, ignored);
    }
    std::string Path;
};

} // namespace

int main(int argc, char **argv) {
    const TScratchHome home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    SetBitmapAllocationLimit();
    // Settings and saves go to a folder of the tests' own, never the player's.
    QStandardPaths::setTestModeEnabled(true);
    return RUN_ALL_TESTS();
}
