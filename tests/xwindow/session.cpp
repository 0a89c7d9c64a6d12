/*
 * Drives a throwaway X session for tests of the game's real windows. Start brings up Xvfb on the
 * display it reports, and then openbox. Every later query runs xdotool, xwininfo, xprop or wmctrl
 * through Run, which leaves that tool's trimmed standard output in Output, so each query parses
 * Output before its next Run replaces it. StartGame and the QGuiApplication that Shot relies on
 * must come after Start, because both take the DISPLAY that Start sets in this process's
 * environment.
 */
#include "session.h"

#include <QDir>
#include <QGuiApplication>
#include <QMap>
#include <QPixmap>
#include <QProcessEnvironment>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>

#include <chrono>

TSession::~TSession() {
    // Clients are killed before the server they are connected to, each given up to three seconds
    // to end.
    for (QProcess *process : {&Game, &WindowManager, &Server})
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(3000);
        }
}

bool TSession::Start() {
    // The server picks a free display itself and writes its number on its output once it
    // listens, so that tests started together never race for one.
    Server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    if (!Server.waitForStarted(5000)) return false;
    QByteArray number;
    // The number may arrive in pieces, so output is gathered until a newline; each wait allows 30
    // seconds, and a server that falls silent ends the loop and leaves the parse below to decide.
    while (!number.contains('\n') && Server.waitForReadyRead(30000))
        number += Server.readAllStandardOutput();
    bool read = false;
    Display = number.trimmed().toInt(&read);
    if (!read) return false;
    // Set on this process, so every tool Run starts, and a game environment copied from the system
    // environment, use the new display; a reported 3 gives ":3".
    qputenv("DISPLAY", QByteArray(":") + QByteArray::number(Display));
    // getmouselocation only succeeds once the server accepts clients, so it serves as the
    // readiness probe.
    if (!WaitFor([&] { return Run("xdotool", {"getmouselocation"}); }, 10000)) return false;
    if (Server.state() != QProcess::Running) return false;
    // The window manager is up once it answers for the display; one that died on the way (it
    // happens when it starts in the same instant as the server) is started again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Started only when not running: the first pass starts it once, and a later pass restarts
        // the one killed below.
        if (WindowManager.state() == QProcess::NotRunning) WindowManager.start("openbox", {});
        if (!WindowManager.waitForStarted(5000)) return false;
        // wmctrl -m answers once a window manager has announced itself on the display.
        if (WaitFor([&] { return Run("wmctrl", {"-m"}); }, 10000)) return true;
        WindowManager.kill();
        WindowManager.waitForFinished();
    }
    // After three attempts without an answer the server is left running until the destructor.
    return false;
}

bool TSession::Run(const QString &program, const QStringList &arguments) {
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(10000)) return false;
    // Output is replaced whenever the tool finishes in time, even with a failing exit code; a
    // timeout leaves the previous Output in place.
    Output = QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool TSession::WaitFor(const std::function<bool()> &condition, int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        QThread::msleep(50);
    }
    // One last check after the deadline, so a condition that came true during the final sleep
    // still counts, and a zero timeout still checks once.
    return condition();
}

bool TSession::FindWindow(const QString &name, QRect &area) {
    if (!Run("xdotool", {"search", "--onlyvisible", "--name", name})) return false;
    // When several visible windows share the name, only the first one listed is used.
    return ClientArea(Output.split('\n').first(), area);
}

bool TSession::FindFrame(const QString &name, QRect &frame) {
    if (!Run("xdotool", {"search", "--onlyvisible", "--name", name})) return false;
    const QString window = Output.split('\n').first();
    QRect client;
    if (!ClientArea(window, client)) return false;
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"; none before the window manager
    // has framed the window.
    if (!Run("xprop", {"-id", window, "_NET_FRAME_EXTENTS"})) return false;
    // Anything other than four comma-separated numbers after the '=' fails.
    const QStringList sides = Output.section('=', 1).split(',');
    if (sides.size() != 4) return false;
    int side[4];
    for (int at = 0; at < 4; ++at) {
        bool read = false;
        side[at] = sides[at].trimmed().toInt(&read);
        if (!read) return false;
    }
    // A client area at (100,50) of 640x480 with extents 1, 1, 20, 4 gives a frame at (99,30) of
    // 642x504.
    frame = client.adjusted(-side[0], -side[2], side[1], side[3]);
    return true;
}

bool TSession::ClientArea(const QString &window, QRect &area) {
    // xwininfo, as xdotool's geometry counts the frame's offset twice under a reparenting
    // window manager.
    if (!Run("xwininfo", {"-id", window})) return false;
    QMap<QString, int> values;
    for (const QString &line : Output.split('\n')) {
        const QStringList pair = line.trimmed().split(": ");
        // Only lines splitting into exactly two parts on ": " are kept; a value that doesn't parse
        // becomes 0.
        if (pair.size() == 2) values[pair[0].trimmed()] = pair[1].trimmed().toInt();
    }
    // Keys that are absent read as 0, so a window whose width wasn't found fails the width check
    // below.
    area = QRect(values["Absolute upper-left X"], values["Absolute upper-left Y"], values["Width"],
                 values["Height"]);
    return area.width() > 0;
}

QString TSession::WindowId(const QString &name) {
    // Without --onlyvisible, so unmapped windows match too.
    if (!Run("xdotool", {"search", "--name", name})) return {};
    return Output.split('\n').first();
}

QStringList TSession::GameWindows() {
    // The class pattern "." matches any class, so the result holds every visible window of the
    // game's process, the popups among them.
    if (!Run("xdotool", {"search", "--all", "--onlyvisible", "--pid",
                         QString::number(Game.processId()), "--class", "."}))
        return {};
    return Output.split('\n');
}

QString TSession::WindowState(const QString &window) {
    if (window.isEmpty() || !Run("xprop", {"-id", window, "WM_STATE"})) return {};
    for (const QString &line : Output.split('\n')) {
        const QStringList pair = line.trimmed().split(": ");
        // A line "window state: Iconic" gives "Iconic".
        if (pair.size() == 2 && pair[0] == "window state") return pair[1].trimmed();
    }
    return {};
}

void TSession::Click(QPoint at) {
    Run("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y())});
    Run("xdotool", {"click", "1"});
}

// Presses on the tile, moves the pointer in steps to the target and releases it there. The
// pointer rests over the target a little, moving by a pixel, so that the target has answered
// the drag before the release.
void TSession::Drag(QPoint from, QPoint to) {
    const auto move = [&](QPoint at) {
        Run("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y())});
        QThread::msleep(40); // the drag follows motion events; they need time to arrive
    };
    move(from);
    Run("xdotool", {"mousedown", "1"});
    // Twelve equal steps: going from (0,0) to (120,60), step 3 lands on (30,15), and step 12 lands
    // exactly on the target.
    for (int step = 1; step <= 12; ++step)
        move(from + (to - from) * step / 12);
    for (int wiggle = 0; wiggle < 8; ++wiggle)
        move(to + QPoint(wiggle % 2, 0));
    Run("xdotool", {"mouseup", "1"});
}

QImage TSession::Shot(QRect area) const {
    // Grabs from the root of the primary screen in screen coordinates; converted to RGB32 so the
    // pixel counts below always read one format.
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

int CountColour(const QImage &image, QColor colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += QColor(image.pixel(x, y)) == colour;
    return count;
}

int WhitePixels(const QImage &image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Near-white means each channel above 200.
            count += qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) > 200;
        }
    return count;
}

void Keep(const QImage &shot, const char *name) {
    const QByteArray folder = qgetenv("LUNALETTA_SCREENSHOTS");
    // The image format follows the name's suffix.
    if (!folder.isEmpty()) shot.save(QDir(QString::fromLocal8Bit(folder)).filePath(name));
}

void WritePicture(const TScenarioDir &dir, const std::string &name, QSize size, QColor colour) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    // Always written as BMP, whatever the name's suffix, into the scenario folder.
    picture.save(QString::fromStdString((dir.Path / name).string()), "BMP");
}

QString TSession::MissingTool() {
    for (const char *tool : {"Xvfb", "openbox", "xdotool", "wmctrl", "xwininfo", "xprop"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) return tool;
    return {};
}

bool TSession::StartGame(const TScenarioDir &dir, QProcessEnvironment environment,
                         const QStringList &arguments) {
    Game.setWorkingDirectory(QString::fromStdString(dir.Path.string()));
    // Only when the caller left HOME as this process has it; the XDG folders are dropped so none
    // of them still points into the real home.
    if (environment.value("HOME") == QProcessEnvironment::systemEnvironment().value("HOME")) {
        environment.insert("HOME", Home.path());
        for (const char *variable :
             {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            environment.remove(variable);
    }
    // Forced after the caller's variables, so the game always draws on the X display.
    environment.insert("QT_QPA_PLATFORM", "xcb");
    Game.setProcessEnvironment(environment);
    Game.start(QStringLiteral(LUNALETTA_GAME), arguments);
    return Game.waitForStarted(5000);
}

void TRealGameTest::SetUp() {
    if (const QString tool = TSession::MissingTool(); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed";
    if (!Session.Start()) GTEST_SKIP() << "no X server could be started";
    qputenv("QT_QPA_PLATFORM", "xcb");
    // Static, because QGuiApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "xwindow_test";
    static char *argv[] = {name, nullptr};
    // Created only after Start, so the application connects to the session's display.
    Application = std::make_unique<QGuiApplication>(argc, argv);
    WritePicture(Dir, "shuter01.bmp", {573, 129}, QColor(0x80, 0x80, 0x80));
    WritePicture(Dir, "mesback.bmp", {585, 137}, MessageBack);
    WritePicture(Dir, "sky.bmp", {640, 480}, Sky);
}
