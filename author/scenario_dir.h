#pragma once

#include <filesystem>
#include <string>

// A scenario folder for one test or one fuzzed story: a fresh temporary directory that becomes the
// working directory (the game opens files by bare name) until it goes.
class TScenarioDir {
public:
    TScenarioDir();
    ~TScenarioDir();
    TScenarioDir(const TScenarioDir &) = delete;
    TScenarioDir &operator=(const TScenarioDir &) = delete;

    // Writes a script file; the UTF-8 text is stored as EUC-JP.
    void Write(const std::string &name, const std::string &utf8) const;
    // Writes the bytes as they are.
    void WriteBytes(const std::string &name, const std::string &bytes) const;

    std::filesystem::path Path;

private:
    std::filesystem::path Previous;
};

// A run in a scenario folder that is already there (the bundled story's, say): the folder is the
// working directory while this lives, as the game opens files by bare name, and the one before
// comes back when it goes.
class TInFolder {
public:
    explicit TInFolder(const std::filesystem::path &folder);
    ~TInFolder();
    TInFolder(const TInFolder &) = delete;
    TInFolder &operator=(const TInFolder &) = delete;

private:
    std::filesystem::path Previous;
};
