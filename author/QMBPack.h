#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The converter behind qmb-pack: turns a folder of sources an author writes in UTF-8 into a
// scenario folder the game reads. Scripts ("NAME.mle", or "NAME.mle.utf8") become EUC-JP; pictures
// are copied as they are. A character the game can't show (anything but ASCII and JIS X 0208) is
// refused with its file, line and column, and then nothing is written.
class TQMBPack {
public:
    // A source folder is an author's, but may be anything: its files are read as the game reads
    // a scenario's, up to the same size, and only so many of them.
    static constexpr std::size_t MaxFiles = 10000;

    TQMBPack(std::filesystem::path source, std::filesystem::path target);

    // Converts and copies; false, with Errors told and nothing written, when a source is refused.
    bool Pack();

    // file:line:column: error: message, one a refusal.
    std::vector<std::string> Errors;
    // What was written, by name in the scenario folder: scripts and pictures.
    std::vector<std::string> Written;

    // The EUC-JP bytes of a UTF-8 script; refusals go to Errors under the name.
    std::string Convert(const std::string &name, const std::string &utf8);

private:
    std::filesystem::path Source;
    std::filesystem::path Target;

    void Refuse(const std::string &name, int line, int column, const std::string &message);
};
