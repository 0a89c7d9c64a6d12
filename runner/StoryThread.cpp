#include "StoryThread.h"

#include <QMetaObject>

#include <chrono>
#include <cstdio>
#include <cstdlib>

// One operation handed to the GUI thread. The story thread may give up waiting for it only while
// it is still queued: once it runs, it uses the engine, which must outlive it.
struct TStory::THandOver {
    enum { Queued, Running, Done, Cancelled } Stage = Queued;
    std::function<void()> Operation;
    std::exception_ptr Failure;
};

TStory::TStory(TQMBHost &host, QObject *parent) : QThread(parent), Host(host) {}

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
        engine->RunChain("title.mle");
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
}

void TStory::DoSync(const std::function<void()> &operation) {
    if (Stopping) throw TStoryStopped();
    if (QThread::currentThread() == thread()) {
        operation();
        return;
    }
    auto handOver = std::make_shared<THandOver>();
    handOver->Operation = operation;
    // Posted to this object, which lives on the GUI thread: the event loop runs it, and if the
    // loop has not started yet, it runs as soon as it does.
    QMetaObject::invokeMethod(
        this, [this, handOver] { RunHandOver(handOver); }, Qt::QueuedConnection);

    std::unique_lock lock(Mutex);
    Wake.wait(lock, [&] {
        return handOver->Stage == THandOver::Done ||
               (Stopping && handOver->Stage == THandOver::Queued);
    });
    if (handOver->Stage != THandOver::Done) {
        handOver->Stage = THandOver::Cancelled;
        throw TStoryStopped();
    }
    if (handOver->Failure) std::rethrow_exception(handOver->Failure);
}

void TStory::RunHandOver(const std::shared_ptr<THandOver> &handOver) {
    {
        std::lock_guard lock(Mutex);
        if (handOver->Stage == THandOver::Cancelled) return;
        handOver->Stage = THandOver::Running;
    }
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
    return wait(QDeadlineTimer(milliseconds));
}

std::string TStory::LastError() const {
    std::lock_guard lock(Mutex);
    return Error;
}
