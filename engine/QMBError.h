#pragma once

#include <stdexcept>
#include <string>

// An error that ends the story run: it names the script file (or the tag) and what is wrong, so a
// scenario author can find the mistake from the one line the story thread prints.
class TScriptError : public std::runtime_error {
public:
    TScriptError(const std::string &fileName, const std::string &reason)
        : std::runtime_error(fileName.empty() ? reason : fileName + ": " + reason),
          FileName(fileName), Reason(reason) {}

    std::string FileName;
    std::string Reason;
};

// Thrown out of a wait or a hand-over when the program asks the story to stop (at quit). It ends
// the run quietly: it is no error of the scenario.
class TStoryStopped : public std::exception {
public:
    const char *what() const noexcept override { return "the story was stopped"; }
};
