#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// The scenario folder as a source of files. A scenario is a folder a player may have downloaded:
// the names its scripts give are read only inside it, and a script file only up to a size no real
// scenario comes near. The game, the checker and the play-tester all read through it, so they
// refuse the same names and the same files.
class TScenarioFolder {
public:
    // The game reads by bare name from its working directory, which is the default.
    explicit TScenarioFolder(std::filesystem::path folder = ".");

    // A script file larger than this is refused before anything is read.
    static constexpr std::uint64_t MaxScriptBytes = std::uint64_t(16) << 20;
    // The pictures the game opens by names of its own, which no script gives: the message
    // window's background, the closed pad, and a letter's paper until its script names another.
    // They go through Refusal like any other name; the game does not start when one is refused.
    static constexpr std::array<std::string_view, 4> FixedPictures = {"mesback.bmp", "shuter01.bmp",
                                                                      "header.bmp", "footer.bmp"};

    // Why the name may not be read from the folder: it is absolute, has a ".." part, or resolves
    // through links to a place outside the folder. Empty when it may be read.
    std::string Refusal(const std::string &name) const;
    // Reads a script file whole; false with why not. Only a regular file of at most
    // MaxScriptBytes is read: a pipe would block for good, /dev/zero never end.
    bool ReadScript(const std::string &name, std::string &raw, std::string &why) const;
    // Whether ReadScript would get past opening the file; false with why not. Reads nothing.
    bool CanOpenScript(const std::string &name, std::string &why) const;
    // The name as it is on disk when only capitals tell it from the name asked for; else empty.
    std::string OtherLetters(const std::string &name) const;

    // True for text of valid UTF-8 with characters beyond ASCII, which EUC-JP text is not.
    static bool LooksUtf8(std::string_view raw);

    std::filesystem::path Folder;

private:
    // Opens the file for reading and checks its kind and size; -1 with why not.
    int OpenScript(const std::string &name, std::string &why) const;
};
