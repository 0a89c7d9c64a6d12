#pragma once

#include "QMBKernel2.h"

#include <QEvent>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

// The story thread: drives the title engine from "title.mle" along the chain of script files until
// one names "end", and offers the engines the one way to touch the screen, a synchronous hand-over
// to the GUI thread. A stop request ends every wait and every later hand-over at once, so quitting
// can join the thread while the story waits for the player.
class TStory : public QThread {
    Q_OBJECT

public:
    // The story thread lives in the thread that creates it, which must be the GUI thread: that is
    // where its hand-overs run.
    // The chain begins at the first file; authors may start it elsewhere.
    explicit TStory(TQMBHost &host, std::string firstFile = "title.mle", QObject *parent = nullptr);
    ~TStory() override;

    // The title engine of the running story; null before and after the run. Set on the story
    // thread, and may be read on any.
    std::atomic<TQMBGeneral *> Engine{nullptr};

    // Runs the operation on the GUI thread's event loop and blocks until it has run; an exception
    // thrown there is thrown again here. Called on the GUI thread itself, it runs at once.
    void DoSync(const std::function<void()> &operation);
    // Sleeps, waking early to throw TStoryStopped when a stop is requested, and to return as soon
    // as a Nudge finds the condition true; the condition is read under the lock that Nudge takes.
    void Sleep(int milliseconds, const std::function<bool()> &ready = {});
    // Wakes every Sleep of this story (the story's own and the event message thread's) to look at
    // its condition again: a handler that sets a flag calls it, so the player's click turns the
    // page at once instead of at the next look.
    void Nudge();

    // How long quitting waits for a thread that was asked to stop. Every wait ends at once on the
    // request; only a hand-over that is running on the GUI thread can hold a thread longer.
    static constexpr unsigned long JoinMilliseconds = 2000;
    // A thread that did not end when asked cannot be destroyed without aborting the process: the
    // program says so and ends at once, neither hanging nor aborting.
    [[noreturn]] static void EndUnjoinable(const char *which);

    void RequestStop();
    // Requests a stop and joins the thread; false when it did not end within the time.
    bool Stop(unsigned long milliseconds = JoinMilliseconds);
    bool StopRequested() const { return Stopping.load(); }

    // Why the last run ended early: the error's message, empty after "end" or a stop.
    std::string LastError() const;

signals:
    // The run ended on an error; the message names the file, as bytes of the script's encoding.
    // Emitted on the story thread; the window shows it.
    void Failed(const QByteArray &message);

protected:
    void run() override;
    // Runs the next queued hand-over on the GUI thread.
    bool event(QEvent *event) override;

private:
    struct THandOver;

    static QEvent::Type HandOverEvent();
    void RunHandOver(const std::shared_ptr<THandOver> &handOver);

    TQMBHost &Host;
    const std::string FirstFile;
    std::atomic<bool> Stopping{false};
    // Set last on the story thread and read after joining it. Qt joins through futexes that
    // ThreadSanitizer cannot see; this hands the thread's writes over where it sees them.
    std::atomic<bool> RunEnded{false};
    mutable std::mutex Mutex; // guards the hand-over states, the queue and Error
    std::deque<std::shared_ptr<THandOver>> HandOvers; // posted, not yet taken by the GUI thread
    std::condition_variable Wake;
    std::string Error;
};
