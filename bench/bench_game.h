#pragma once

#include <QColor>
#include <QSize>
#include <QString>

#include <functional>

// What the benchmarks that run the game share: scenario files made in the working directory, and
// an event loop run until the game has got somewhere.

// Writes a picture of the size in one colour, as a BMP file.
void Picture(const QString &name, QSize size, QColor colour);

// The text of a page of a paged script: "page 001;" and so on, so a page is told by its text.
QString PageLabel(int page);
// Writes the fixed pictures and a title.mle of one event message with the pages, each its label,
// each after the first behind a pause.
void WritePagedScenario(int pages);

// Runs the event loop until the condition holds, waking for each event rather than at a pace of
// its own; false once the milliseconds have gone by. A timer that fires every guard milliseconds
// only keeps a stalled loop from blocking for ever.
bool Spin(const std::function<bool()> &condition, int milliseconds, int guard);
