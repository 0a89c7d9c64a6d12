#include "StoryThread.h"

#include <QCoreApplication>
#include <QEvent>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

// One operation handed to the GUI thread. The story thread may give up waiting for it only while
// it is still queued: once it runs, it uses the engine, which must outlive it.
struct TStory::THandOver {
    enum { Queued, Running, Done, Cancelled } Stage = Queued;
    std::function<void()> Operation;
    std::exception_ptr Failure;
};

TStory::TStory(TQMBHost &host, std::string firstFile, QObject *parent)
    : QThread(parent), Host(host), FirstFile(std::move(firstFile)) {}

TStory::~TStory() {
    if (!Stop()) EndUnjoinable("story");
}

void TStory::EndUnjoinable(const char *which) {
    std::fprintf(stderr, "lunaletta: the %s thread did not stop when asked; ending the program\n",
                 which);
    std::fflush(stderr);
    std::_Exit(3);
}

void TStory::run() {
    auto engine = std::make_unique<TQMBGeneral>(Host);
    Engine = engine.get();
    std::string error;
    try {
        engine->RunChain(FirstFile);
    } catch (const TStoryStopped &) {
        // Quitting ends the run; there is nothing to report.
    } catch (const std::exception &failure) {
        error = failure.what();
    } catch (...) {
        error = "the story ended on an error of unknown kind";
    }
    Engine = nullptr;
    if (!error.empty()) {
        std::fprintf(stderr, "lunaletta: %s\n", error.c_str());
        {
            std::lock_guard lock(Mutex);
            Error = error;
        }
        emit Failed(QByteArray::fromStdString(error));
    }
    RunEnded.store(true, std::memory_order_release);
}

void TStory::DoSync(const std::function<void()> &operation) {
    if (Stopping) throw TStoryStopped();
    if (QThread::currentThread() == thread()) {
        operation();
        return;
    }
    auto handOver = std::make_shared<THandOver>();
    handOver->Operation = operation;
    std::unique_lock lock(Mutex);
    // Queued under the lock, and an empty event posted to this object, which lives on the GUI
    // thread: its event loop takes the next hand-over off the queue, and if the loop has not
    // started yet, it does so as soon as it does. Nothing of ours travels inside the event, so
    // all that crosses the threads goes through the lock.
    HandOvers.push_back(handOver);
    QCoreApplication::postEvent(this, new QEvent(HandOverEvent()));
    Wake.wait(lock, [&] {
        return handOver->Stage == THandOver::Done ||
               (Stopping && handOver->Stage == THandOver::Queued);
    });
    if (handOver->Stage != THandOver::Done) {
        handOver->Stage = THandOver::Cancelled;
        throw TStoryStopped();
    }
    // Taken out under the lock, so that the exception is the story thread's alone from here on:
    // the engines add to it on its way out, while the GUI thread may still drop its hold on the
    // hand-over.
    const std::exception_ptr failure = std::move(handOver->Failure);
    lock.unlock();
    if (failure) std::rethrow_exception(failure);
}

QEvent::Type TStory::HandOverEvent() {
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

bool TStory::event(QEvent *event) {
    if (event->type() != HandOverEvent()) return QThread::event(event);
    std::shared_ptr<THandOver> handOver;
    {
        std::lock_guard lock(Mutex);
        if (HandOvers.empty()) return true;
        handOver = HandOvers.front();
        HandOvers.pop_front();
        if (handOver->Stage == THandOver::Cancelled) return true;
        handOver->Stage = THandOver::Running;
    }
    RunHandOver(handOver);
    return true;
}

void TStory::RunHandOver(const std::shared_ptr<THandOver> &handOver) {
    try {
        handOver->Operation();
    } catch (...) {
        handOver->Failure = std::current_exception();
    }
    {
        std::lock_guard lock(Mutex);
        handOver->Stage = THandOver::Done;
    }
    Wake.notify_all();
}

void TStory::Sleep(int milliseconds, const std::function<bool()> &ready) {
    std::unique_lock lock(Mutex);
    Wake.wait_for(lock, std::chrono::milliseconds(milliseconds),
                  [&] { return Stopping.load() || (ready && ready()); });
    if (Stopping) throw TStoryStopped();
}

void TStory::Nudge() {
    {
        // Taken so that a Sleep between reading its condition and waiting cannot miss the wake.
        std::lock_guard lock(Mutex);
    }
    Wake.notify_all();
}

void TStory::RequestStop() {
    {
        std::lock_guard lock(Mutex);
        Stopping = true;
    }
    Wake.notify_all();
}

bool TStory::Stop(unsigned long milliseconds) {
    RequestStop();
    if (!wait(QDeadlineTimer(milliseconds))) return false;
    (void)RunEnded.load(std::memory_order_acquire); // the thread's writes are ours now
    return true;
}

std::string TStory::LastError() const {
    std::lock_guard lock(Mutex);
    return Error;
}
