#pragma once

#include <string>

// What a command line left: its standard output and its exit status (128 and the signal's number
// when a signal ended it; -1 when it could not be started).
struct TCommandRun {
    std::string Output;
    int Status = -1;
};

// Runs the command line through the shell, as an author would, and waits for its end.
TCommandRun RunCommand(const std::string &command);
