/*
 * Packs an author's source folder into a scenario folder, all or nothing. Pack walks the source
 * tree and keeps only scripts and media files. A trailing ".utf8" is dropped from each name.
 * Scripts go through Convert, which turns each refusal from TUtf8Script into a file:line:column
 * entry in Errors; media bytes are kept unchanged. Only when the whole walk adds no error is each
 * kept file written to Target and listed in Written.
 */
#include "QMBPack.h"

#include "QMBFolder.h"
#include "QMBUtf8.h"
#include "savefile.h"

#include <algorithm>
#include <map>

namespace {

bool IsScript(const std::string &name) {
    // Case-sensitive, and at least one character must come before ".mle", so a file named just
    // ".mle" is skipped.
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".mle") == 0;
}

// Pictures and music go into the scenario as they are.
bool IsCopied(const std::string &name) {
    // Only ASCII letters are lowered, so bytes of UTF-8 characters stay as they are.
    std::string lower = name;
    for (char &byte : lower)
        if (byte >= 'A' && byte <= 'Z') byte = char(byte + 32);
    for (const char *extension : {".bmp", ".png", ".jpg", ".jpeg", ".mid", ".midi"}) {
        const std::string ending = extension;
        if (lower.size() > ending.size() &&
            lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0)
            return true;
    }
    return false;
}

} // namespace

TQMBPack::TQMBPack(std::filesystem::path source, std::filesystem::path target)
    : Source(std::move(source)), Target(std::move(target)) {}

void TQMBPack::Refuse(const std::string &name, int line, int column, const std::string &message) {
    Errors.push_back(name + ":" + std::to_string(line) + ":" + std::to_string(column) +
                     ": error: " + message);
}

std::string TQMBPack::Convert(const std::string &name, const std::string &utf8) {
    std::vector<TUtf8Script::TRefusal> refusals;
    std::string out = TUtf8Script::Convert(utf8, refusals);
    for (const TUtf8Script::TRefusal &refusal : refusals)
        Refuse(name, refusal.Line, refusal.Column, refusal.Message);
    // Pack tells a refusal by Errors growing, not by this empty result.
    return refusals.empty() ? out : std::string();
}

bool TQMBPack::Pack() {
    std::map<std::string, std::string> files; // name in the scenario folder -> bytes
    std::error_code failure;
    // The error_code form reports an unreadable Source here instead of throwing.
    std::filesystem::recursive_directory_iterator walk(Source, failure);
    if (failure) {
        Errors.push_back(Source.string() + ": " + failure.message());
        return false;
    }
    const TScenarioFolder folder(Source);
    // Name in the scenario folder -> the source it came from.
    std::map<std::string, std::string> sources;
    size_t count = 0;
    // A failed step ends the loop, and the failure is reported after it.
    for (; walk != std::filesystem::recursive_directory_iterator(); walk.increment(failure)) {
        if (failure) break;
        const std::filesystem::directory_entry &entry = *walk;
        if (!entry.is_regular_file()) continue;
        // Every regular file counts toward the limit, including those the extension filter drops.
        if (++count > MaxFiles) {
            Errors.push_back(Source.string() + ": more than " + std::to_string(MaxFiles) +
                             " files; a scenario has a few dozen");
            return false;
        }
        const std::string sourceName = entry.path().lexically_relative(Source).generic_string();
        std::string name = sourceName;
        // For example, "intro.mle.utf8" becomes "intro.mle", and "pic.png.utf8" becomes "pic.png",
        // which is then copied as is.
        const bool utf8Named = name.size() > 5 && name.compare(name.size() - 5, 5, ".utf8") == 0;
        if (utf8Named) name.resize(name.size() - 5);
        if (!IsScript(name) && !IsCopied(name)) continue;
        // Which of two sources would win depends on the order the folder lists them in.
        const auto [earlier, first] = sources.emplace(name, sourceName);
        if (!first) {
            // Ordering the two names keeps the message the same whatever order the walk lists them
            // in.
            const auto [one, other] = std::minmax(earlier->second, sourceName);
            Errors.push_back(name + ":1:1: error: both '" + one + "' and '" + other + "' become '" +
                             name + "'; keep one of them");
            continue;
        }
        std::string bytes, why;
        if (!folder.ReadScript(sourceName, bytes, why)) {
            Errors.push_back(sourceName + ":1:1: error: can't read it: " + why);
            continue;
        }
        // A capital letter is reported but does not stop the conversion, so one file can report
        // both kinds of error.
        if (IsScript(name)) {
            if (std::any_of(name.begin(), name.end(),
                            [](char byte) { return byte >= 'A' && byte <= 'Z'; }))
                Errors.push_back(name + ":1:1: error: scripts name files in small letters only; "
                                        "name the file so");
            const size_t before = Errors.size();
            std::string converted = Convert(name, bytes);
            // before is taken after the capital-letter check, so only conversion refusals keep the
            // file out of files.
            if (Errors.size() == before) files[name] = std::move(converted);
        } else {
            files[name] = std::move(bytes);
        }
    }
    if (failure) Errors.push_back(Source.string() + ": " + failure.message());
    // Any error in any file stops the pack before a single file is written.
    if (!Errors.empty()) return false;
    // std::map gives the files in sorted name order.
    for (const auto &[name, bytes] : files) {
        // Whole or not at all, and readable as any file the author makes: a packed story is
        // installed and shared.
        TSaveFile::Write((Target / name).string(), bytes, TSaveFile::TMode::Shared);
        Written.push_back(name);
    }
    return true;
}
