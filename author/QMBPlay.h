#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// The play-tester behind qmb-play: runs the scenario in the working directory with the real
// engines and the scripted player, once along given choices or along every combination of them,
// and writes what happened as JSON objects, one a line.
class TQMBPlay {
public:
    std::vector<std::int32_t> Choices; // values of the phrases to take, in order
    int Rewrites = 0;                  // "書き直す" this many times for each reply
    std::uint32_t Seed = 0;
    int MaxPaths = 1000;

    // One run. Past the given choices the first phrase offered is taken.
    std::vector<std::string> PlayOnce();
    // Every combination of choices, depth first, each path a line, then a summary line. A choice
    // met again with the same story state (flags, parameters, names, next file, dice, and the
    // script that follows it) is not walked again; that needs Rewrites to be 0.
    std::vector<std::string> AllPaths();

    // Figures of the last AllPaths.
    int EngineRuns = 0;
    int Paths = 0;
    int Ended = 0;
    int Merged = 0;
};
