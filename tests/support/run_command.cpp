/*
 * Runs a command through the shell and gathers its standard output until the pipe ends.
 */
#include "run_command.h"

#include <sys/wait.h>

#include <cstdio>

TCommandRun RunCommand(const std::string &command) {
    TCommandRun run;
    FILE *pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.Output.append(buffer, got);
    const int status = ::pclose(pipe);
    // A normal exit gives its code, and a signal gives 128 plus its number.
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}
