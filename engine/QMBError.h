#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <vector>

// An error that ends the story run: it names the script file, the line where it can be told, and
// what is wrong, so a scenario author can find the mistake from the one line the story thread
// prints: "letter1.mle:12: parmset: '1o' is not a number".
class TScriptError : public std::exception {
public:
    TScriptError(const std::string &fileName, const std::string &reason, int line = 0,
                 int column = 0)
        : FileName(fileName), Reason(reason), Line(line), Column(column) {
        Compose();
    }

    const char *what() const noexcept override { return Message.c_str(); }
    void SetLine(int line) {
        Line = line;
        Compose();
    }

    std::string FileName;
    std::string Reason;
    int Line = 0; // 1-based line of the file as written; 0 when it can't be told
    // 1-based column in characters, told only where the file's own bytes are at fault; else 0.
    int Column = 0;
    // Whether the line has been looked for: the error is on its way out of the file it names.
    bool Located = false;
    // For each area being run when the error came, innermost first: the number of parts before
    // the tag that was running. The title engine of the file turns it into a line, only then.
    std::vector<std::size_t> Trail;

private:
    void Compose() {
        Message = FileName.empty()
                      ? Reason
                      : FileName + (Line > 0 ? ":" + std::to_string(Line) : "") +
                            (Line > 0 && Column > 0 ? ":" + std::to_string(Column) : "") + ": " +
                            Reason;
    }
    std::string Message;
};

// Thrown out of a wait or a hand-over when the program asks the story to stop (at quit). It ends
// the run quietly: it is no error of the scenario.
class TStoryStopped : public std::exception {
public:
    const char *what() const noexcept override { return "the story was stopped"; }
};
