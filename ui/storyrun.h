#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <string>

class QLabel;
class TDorazuMain;
class TStory;

// The story's run from the window's side: when the chain reaches "end" it says so with a mark on
// the mail pages, which come back so that the letters and the album can be read; and "はじめから"
// stops the story and its message thread as quitting does, puts the window back as it was at
// start-up and starts the story again.
class TStoryRun : public QObject {
    Q_OBJECT

public:
    static inline const QString EndMark = QStringLiteral("― おわり ―");
    static inline const QString RestartQuestion =
        QStringLiteral("物語をはじめからやり直しますか？\n今の物語の続きは失われます。");

    explicit TStoryRun(TDorazuMain &main);

    // The question before the story is given up; true for "はじめから". Closing it means no.
    static bool AskRestart(QWidget *parent);

    // Where the next run's random numbers start; the clock's seconds, as at start-up.
    std::function<std::uint32_t()> Seed;
    // Where "はじめから" begins: the story's first file, or the author's --start. A run that went
    // on from a save begins again here too, not at the save's file.
    std::string FirstFile = "title.mle";
    // What each new run is given once the window is reset, as start-up gave the first: the
    // command line's --set and --seed.
    std::function<void()> Prepare;

    // A story thread has been started: its end is watched.
    void Watch(TStory &story);
    // "はじめから": asks first while the story runs, then restarts.
    void RestartClick();
    // Stops the story as "はじめから" does, without asking; once its threads have ended, then is
    // called in place of starting it again from the first file. A later call's then wins.
    void StopThen(std::function<void()> then);
    bool Over() const { return Ended; }
    bool Restarting() const { return Waiting.isActive(); }

signals:
    void Restarted();

private:
    TDorazuMain &Main;
    QLabel *Mark;
    QTimer Waiting;          // looks for the stopped threads to have ended
    bool WasVisible = false; // the window, when the restart began: quitting since ends the wait
    bool Ended = false;
    std::function<void()> Then; // what follows the stop in place of the restart

    void StoryEnded();
    void Restart();
    void Finish();
    void Reset();
};
