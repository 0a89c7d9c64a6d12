#pragma once

// What the tests of the keyboard, the palette's keys, skipping, the backlog and restarting share:
// the player's keys and wheel as Qt delivers them, and what the story waits for.

#include "qmb_main.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A key pressed and released on the widget, as the window system sends it; a repeat is a key held.
inline void Press(QWidget *widget, int key, bool repeat = false,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), repeat);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, QString(), repeat);
    QApplication::sendEvent(widget, &release);
}

// The wheel turned one notch over the widget: down is negative.
inline bool Turn(QWidget *widget, int angle) {
    const QPointF at = QRectF(widget->rect()).center();
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
    return wheel.isAccepted();
}

// The event message thread waits for this now, and has taken the player's last click: a click
// just made may not have woken it yet.
inline bool MessageWaits(const TDorazuMain &main, TPageWait wait) {
    const TEventMessage *thread = main.Record->Story.MessageBusy ? main.EventThread : nullptr;
    return thread && thread->Waits == wait && !main.Record->Story.ClickFlag;
}

// The story waits in a clickwait.
inline bool ClickWaits(const TDorazuMain &main) {
    return !main.Record->Story.MessageBusy && main.Record->LastWait == TWait::Click &&
           !main.Record->Story.ClickFlag;
}

// The names of the process's threads, as the system keeps them; a thread the toolkit starts is
// named after its class.
inline std::vector<std::string> ThreadNames() {
    std::vector<std::string> names;
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names.push_back(name);
    }
    return names;
}

// The story's threads: the story thread and the event message thread.
inline int StoryThreadCount() {
    int count = 0;
    for (const std::string &name : ThreadNames())
        count += name == "TStory" || name == "TEventMessage";
    return count;
}

// The threads of the process.
inline int ThreadCount() {
    int count = 0;
    for ([[maybe_unused]] const auto &task : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}
