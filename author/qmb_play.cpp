// qmb-play [--choose 2,1,3] [--rewrite N] [--seed S] [--max-shown N] [--max-files N]
//          [--all-paths [--max-paths N]] [--coverage] [--pages] [--shots DIR]
//          [--no-message-window] [--resume FILE] [--map FILE.svg|FILE.dot] [--] DIR (the options before or after DIR;
//          after "--" only DIR):
// plays the scenario without a window and prints a transcript, one JSON object a line, each line
// as soon as it is known. --resume goes on from a player's save, its dice, what it has filed and
// its scene included, the scene drawn after a "resume" line as the game draws it. --pages and
// --shots lay the screens out with the game's own views, offscreen: --pages lists the pages of a
// single run, --shots writes their pictures, with --all-paths too; --no-message-window shows the
// shots as a player who switched the message window off sees them. --map walks every path and
// draws the map of the story from what the walk and the checker found, as SVG through the dot
// program or as its dot source. Exit status 0 when every run
// reached "end", 1 when one ended with an error, such as a run that reached a bound of
// --max-shown or --max-files, or that the game would have told of a fault in the scenario (a
// picture or tune it can't open, a script file in UTF-8); 65 for a save that can't be used.

#include "QMBFolder.h"
#include "QMBPlay.h"
#include "bitmap.h"
#include "json.h"
#include "savefile.h"
#include "story_map.h"

#include <QApplication>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

int Usage() {
    std::cerr << "usage: qmb-play [--choose 2,1,3] [--rewrite N] [--seed S] [--max-shown N] "
                 "[--max-files N] [--all-paths [--max-paths N]] [--coverage] [--pages] "
                 "[--shots DIR] [--no-message-window] [--resume FILE] "
                 "[--map FILE.svg|FILE.dot] [--] DIR\n"
                 "--pages lists the pages of a single run; --shots writes their pictures, with "
                 "--all-paths too\n";
    return 64;
}

bool Number(const char *text, long long &value) {
    char *end = nullptr;
    value = std::strtoll(text, &end, 10);
    return *text && *end == '\0';
}

} // namespace

int main(int argc, char **argv) {
    SetBitmapAllocationLimit();
    TQMBPlay play;
    bool allPaths = false;
    const char *folder = nullptr;
    std::string resume;
    std::string mapFile;
    TStoryMap map;
    bool options = true; // "--" ends them: a folder may be named like one
    for (int at = 1; at < argc; ++at) {
        const std::string option = argv[at];
        long long value = 0;
        const bool hasValue = at + 1 < argc;
        if (!options) {
            if (folder) return Usage();
            folder = argv[at];
        } else if (option == "--") {
            options = false;
        } else if (option == "--all-paths") {
            allPaths = true;
        } else if (option == "--coverage") {
            allPaths = true; // what no path runs needs every path
            play.Coverage = true;
        } else if (option == "--pages") {
            play.Pages = true;
        } else if (option == "--no-message-window") {
            play.MessageWindow = false;
        } else if (option == "--shots" && hasValue) {
            play.ShotsDir = std::filesystem::absolute(argv[++at]).string();
        } else if (option == "--choose" && hasValue) {
            std::stringstream list(argv[++at]);
            for (std::string item; std::getline(list, item, ',');) {
                if (!Number(item.c_str(), value)) return Usage();
                play.Choices.push_back(std::int32_t(value));
            }
        } else if (option == "--rewrite" && hasValue && Number(argv[at + 1], value) && value >= 0) {
            play.Rewrites = int(value);
            ++at;
        } else if (option == "--seed" && hasValue && Number(argv[at + 1], value)) {
            play.Seed = std::uint32_t(value);
            ++at;
        } else if (option == "--max-paths" && hasValue && Number(argv[at + 1], value) &&
                   value > 0) {
            play.MaxPaths = int(value);
            ++at;
        } else if (option == "--max-shown" && hasValue && Number(argv[at + 1], value) &&
                   value > 0) {
            play.MaxShown = std::uint64_t(value);
            ++at;
        } else if (option == "--max-files" && hasValue && Number(argv[at + 1], value) &&
                   value > 0 && value <= 1000000000) {
            play.MaxFiles = int(value);
            ++at;
        } else if (option == "--map" && hasValue) {
            allPaths = true; // the map is drawn from every path
            mapFile = std::filesystem::absolute(argv[++at]).string();
            play.Map = &map;
        } else if (option == "--resume" && hasValue) {
            resume = std::filesystem::absolute(argv[++at]).string();
        } else if (!folder && option[0] != '-') {
            folder = argv[at];
        } else {
            return Usage();
        }
    }
    if (!folder) return Usage();
    // The views are widgets: they need an application, which needs no display offscreen.
    std::unique_ptr<QApplication> application;
    // A walk of every path lists no pages: there the views draw the letters, and the pictures.
    if (play.Pages || allPaths || !play.ShotsDir.empty()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QApplication>(argc, argv);
        std::error_code made;
        if (!play.ShotsDir.empty()) std::filesystem::create_directories(play.ShotsDir, made);
        if (made) {
            std::cerr << "qmb-play: " << play.ShotsDir << ": " << made.message() << "\n";
            return 73;
        }
    }
    std::error_code failure;
    std::filesystem::current_path(folder, failure); // the game reads files by bare name
    if (failure) {
        std::cerr << "qmb-play: " << folder << ": " << failure.message() << "\n";
        return 66;
    }
    // The game does not start when a picture it opens by a name of its own leads out of the
    // folder; the story's first file is refused by the engine as the game's is.
    for (const std::string_view fixed : TScenarioFolder::FixedPictures) {
        const std::string name(fixed), refused = TScenarioFolder().Refusal(name);
        if (refused.empty()) continue;
        std::cout << "{\"type\":\"error\",\"file\":" << JsonString(name)
                  << ",\"message\":" << JsonString(refused) << "}" << std::endl;
        return 1;
    }
    if (!resume.empty()) {
        if (allPaths) return Usage();
        try {
            play.Resume = TSaveGame::Decode(TSaveFile::Read(resume));
            play.Resume->CheckFolder(TScenarioFolder());
        } catch (const TSaveError &error) {
            std::cerr << "qmb-play: " << resume << ": " << error.what() << "\n";
            return 65;
        }
    }
    // Written line by line: a walk stopped half-way keeps what it had found.
    play.Output = [](const std::string &line) { std::cout << line << std::endl; };
    try {
        if (allPaths)
            play.AllPaths();
        else
            play.PlayOnce();
    } catch (const std::exception &error) {
        std::cout << "{\"type\":\"error\",\"file\":" << JsonString(folder)
                  << ",\"message\":" << JsonString(error.what()) << "}" << std::endl;
        return 1;
    }
    if (!mapFile.empty()) {
        const std::string failed = TStoryMap::Write(mapFile, map.Dot());
        if (!failed.empty()) {
            std::cerr << "qmb-play: " << failed << "\n";
            return 73;
        }
    }
    return play.Failed > 0 ? 1 : 0;
}
