/*
 * One background thread takes the single waiting save under the mutex, writes it outside the lock,
 * then signals Wake so that Flush can return. Post replaces any save still waiting.
 */
#include "savewriter.h"

#include "savefile.h"

TSaveWriter::TSaveWriter(std::function<void(const std::string &)> failed)
    : Failed(std::move(failed)), Thread([this] { Run(); }) {}

TSaveWriter::~TSaveWriter() {
    {
        std::lock_guard lock(Mutex);
        Ending = true;
    }
    Wake.notify_all();
    // Run returns only once nothing is waiting, so a save posted before destruction is still
    // written.
    Thread.join();
}

void TSaveWriter::Post(std::string path, TSaveGame save) {
    {
        std::lock_guard lock(Mutex);
        Waiting.emplace(std::move(path), std::move(save));
    }
    Wake.notify_all();
}

void TSaveWriter::Flush() {
    std::unique_lock lock(Mutex);
    Wake.wait(lock, [&] { return !Waiting && !Writing; });
}

void TSaveWriter::Run() {
    std::unique_lock lock(Mutex);
    for (;;) {
        // Ending alone does not stop the loop while a save waits.
        Wake.wait(lock, [&] { return Waiting || Ending; });
        if (!Waiting) return;
        auto [path, save] = std::move(*Waiting);
        Waiting.reset();
        Writing = true;
        // Unlocked so that Post can queue the next save during the disk write.
        lock.unlock();
        std::string why;
        try {
            TSaveFile::Write(path, save.Encode());
        } catch (const std::exception &error) {
            why = error.what();
        }
        if (!why.empty() && Failed) Failed(why);
        lock.lock();
        Writing = false;
        Wake.notify_all();
    }
}
