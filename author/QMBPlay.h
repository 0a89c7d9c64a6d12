#pragma once

#include "QMBSave.h"
#include "story_map.h"

#include <cstdint>
#include <functional>
#include <optional>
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
    // A player's save to go on from, from its file on (PlayOnce): its story state and dice, what
    // it has filed, and the scene the pages start from.
    std::optional<TSaveGame> Resume;
    int MaxPaths = 1000;
    // Bounds of each run, so that a story that never ends still ends its walk: things shown or
    // waited for, and script files read. The bundled story is far from both.
    std::uint64_t MaxShown = 100000;
    int MaxFiles = 10000;
    // Lay out every event message with the game's message view and every letter with its pad:
    // a "page" line for each screen the player clicks away. With ShotsDir, each page and each
    // filed letter is also written there as a PNG file named by path and step.
    bool Pages = false;
    // After the summary of AllPaths, a "coverage" line: for every conditional area and every
    // section, the number of paths that ran it, and file:line of those that no run reached.
    bool Coverage = false;
    std::string ShotsDir;
    // Given to AllPaths, the map of the story is drawn from what the walk and the checker find.
    TStoryMap *Map = nullptr;
    // The shots show the message window, as the configuration starts; switched off, the picture
    // screen with the message view over it, as the player who unchecks it sees them.
    bool MessageWindow = true;
    // Gets each line as soon as it is known; the runs then keep no lines of their own.
    std::function<void(const std::string &)> Output;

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
    // Runs that did not go as written: those that ended with an error, and those the game would
    // have told of a fault in a box (a picture or tune it can't open).
    // Of the last PlayOnce too, as 0 or 1.
    int Failed = 0;
    // The last line of the last run or walk.
    std::string LastLine;

private:
    void Emit(std::vector<std::string> &lines, const std::string &line);
};
