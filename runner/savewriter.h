#pragma once

#include "QMBSave.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// Writes saves on a thread of its own, so that neither the GUI thread nor the story waits for the
// disk. Only the newest save waiting to be written counts: one posted while another is written
// replaces any that was still waiting.
class TSaveWriter {
public:
    // Told on the writer's thread when a save could not be written, with why.
    explicit TSaveWriter(std::function<void(const std::string &)> failed);
    // Writes what is still waiting, then ends the thread.
    ~TSaveWriter();
    TSaveWriter(const TSaveWriter &) = delete;
    TSaveWriter &operator=(const TSaveWriter &) = delete;

    void Post(std::string path, TSaveGame save);
    // Blocks until nothing is waiting or being written; for tests and tools, never the GUI.
    void Flush();

private:
    void Run();

    std::function<void(const std::string &)> Failed;
    std::mutex Mutex;
    std::condition_variable Wake;
    std::optional<std::pair<std::string, TSaveGame>> Waiting;
    bool Writing = false;
    bool Ending = false;
    std::thread Thread;
};
