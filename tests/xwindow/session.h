#pragma once

#include "scenario_dir.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// A real X session for one test: Xvfb on a free display, the openbox window manager, and the game
// started in it; the test drives it with xdotool and wmctrl and reads the screen. Everything it
// started is killed when it goes.
class TSession {
public:
    ~TSession();

    // Starts the server and the window manager; false when either can't run here.
    bool Start();
    // The tools the session needs, that are not installed; empty when all are.
    static QString MissingTool();

    // Runs a tool; true when it ended well. Its output is kept in Output.
    bool Run(const QString &program, const QStringList &arguments);
    // Looks until the condition holds; false when the time went by first.
    static bool WaitFor(const std::function<bool()> &condition, int milliseconds = 15000);
    // The visible window whose name matches, with its client area on the screen.
    bool FindWindow(const QString &name, QRect &area);
    // The visible window whose name matches, with its frame on the screen as the window manager
    // placed it: the client area widened by the frame's extents the window manager states.
    bool FindFrame(const QString &name, QRect &frame);
    // The window whose name matches, mapped or not; empty when there is none.
    QString WindowId(const QString &name);
    // The game's windows on screen, the popups of its lists among them.
    QStringList GameWindows();
    // What WM_STATE says of the window: "Normal", "Iconic" or "Withdrawn"; empty without one.
    QString WindowState(const QString &window);
    void Click(QPoint at);
    // Presses on the tile, moves the pointer in steps to the target and releases it there.
    void Drag(QPoint from, QPoint to);
    QImage Shot(QRect area) const;

    // Starts the game in the scenario folder on this session's display, in the environment given.
    // Unless the test gives a HOME of its own, the game's is a scratch folder of the session's:
    // the settings and saves of whoever runs the tests never steer the game under test.
    bool StartGame(const TScenarioDir &dir,
                   QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(),
                   const QStringList &arguments = {});

    int Display = 0;
    QTemporaryDir Home;
    QProcess Server, WindowManager, Game;
    QString Output;

private:
    // The client area of the window, on the screen.
    bool ClientArea(const QString &window, QRect &area);
};

int CountColour(const QImage &image, QColor colour);
// Near-white pixels: the ink of the message views, which write white.
int WhitePixels(const QImage &image);
// Saves the shot under the name in the folder LUNALETTA_SCREENSHOTS names, for the documentation;
// does nothing when it names none.
void Keep(const QImage &shot, const char *name);
void WritePicture(const TScenarioDir &dir, const std::string &name, QSize size, QColor colour);

// A test of the game in a real X session, skipped where a tool or the X server is missing. Its
// scenario folder starts with the shutter, the message window's background and a sky.
class TRealGameTest : public testing::Test {
protected:
    static inline const QColor Sky{0x40, 0x90, 0xE0};
    static inline const QColor MessageBack{0x20, 0x20, 0x40};

    void SetUp() override;

    TSession Session;
    TScenarioDir Dir;
    std::unique_ptr<QGuiApplication> Application;
};
