/*
 * Reads files named by a scenario's scripts from one folder. Refusal judges a name without opening
 * it. OpenScript opens the file and checks its kind and size, and both ReadScript and
 * CanOpenScript go through it, so they turn away the same files. OtherLetters supplies
 * OpenScript's reason for a missing file, and LooksUtf8 judges text already read.
 */
#include "QMBFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

TScenarioFolder::TScenarioFolder(std::filesystem::path folder) : Folder(std::move(folder)) {}

std::string TScenarioFolder::Refusal(const std::string &name) const {
    // An empty name is not refused here; OpenScript turns it down.
    if (name.empty()) return {};
    if (name.front() == '/')
        return "'" + name + "' is an absolute name; a scenario reads files only inside its folder";
    bool nested = false;
    // Each slash-separated part is checked: "pics/../x.bmp" is refused at its second part, while
    // "a..b.bmp" passes. Any slash marks the name as nested.
    for (std::string_view rest = name; !rest.empty();) {
        const std::size_t slash = rest.find('/');
        if (rest.substr(0, slash) == "..")
            return "'" + name + "' has a '..' part; a scenario reads files only inside its folder";
        if (slash == std::string_view::npos) break;
        nested = true;
        rest.remove_prefix(slash + 1);
    }
    // A bare name that is no link stays in the folder whatever the folder is: one look, no walk
    // of the whole path, as every picture and tag name of a script comes here.
    struct stat status {};
    if (!nested && (::lstat((Folder / name).c_str(), &status) != 0 || !S_ISLNK(status.st_mode)))
        return {};
    // Links are followed as far as they go; what is not there yet can't lead anywhere else.
    std::error_code failure;
    const auto base = std::filesystem::canonical(Folder, failure);
    if (failure) return {};
    const auto target = std::filesystem::weakly_canonical(base / name, failure);
    if (failure) return {};
    // Compared part by part, not as text: with the folder at /s, /s/pics/a.bmp is inside, while
    // /s2/a.bmp differs at its first part and is refused.
    const auto inside = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
    if (inside.first != base.end())
        return "'" + name + "' leads through a link to " + target.string() +
               ", outside the scenario folder; a scenario reads files only inside its folder";
    return {};
}

int TScenarioFolder::OpenScript(const std::string &name, std::string &why) const {
    if (name.empty()) {
        why = "the name is empty";
        return -1;
    }
    const std::string path = (Folder / name).string();
    // O_NONBLOCK keeps the open itself from waiting on a pipe with no writer; the fstat check
    // below then turns the pipe away.
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0) {
        // Kept before OtherLetters runs, as its directory walk may change errno. Only a missing
        // file gets the search for other letters.
        const int error = errno;
        const std::string other = error == ENOENT ? OtherLetters(name) : std::string();
        why = other.empty() ? std::strerror(error)
                            : "there is no '" + name + "', but there is '" + other +
                                  "', with other letters; names in scripts are read in small "
                                  "letters, so rename the file to '" +
                                  name + "'";
        return -1;
    }
    struct stat status {};
    if (::fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
        const bool directory = S_ISDIR(status.st_mode);
        ::close(file);
        why = directory ? std::strerror(EISDIR) : "not a regular file";
        return -1;
    }
    if (std::uint64_t(status.st_size) > MaxScriptBytes) {
        ::close(file);
        why = "it holds " + std::to_string(status.st_size) +
              " bytes; a script file may hold at most 16 MiB (" + std::to_string(MaxScriptBytes) +
              " bytes)";
        return -1;
    }
    return file;
}

bool TScenarioFolder::CanOpenScript(const std::string &name, std::string &why) const {
    const int file = OpenScript(name, why);
    if (file < 0) return false;
    ::close(file);
    return true;
}

bool TScenarioFolder::ReadScript(const std::string &name, std::string &raw,
                                 std::string &why) const {
    const int file = OpenScript(name, why);
    if (file < 0) return false;
    raw.clear();
    char buffer[65536];
    for (;;) {
        // Reads in 64 KiB blocks until read returns 0; an interrupted read is tried again.
        const ssize_t got = ::read(file, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            why = std::strerror(errno);
            ::close(file);
            return false;
        }
        // A file that grows while it is read is held to the limit all the same.
        if (raw.size() + size_t(got) > MaxScriptBytes) {
            why = "it holds more than 16 MiB (" + std::to_string(MaxScriptBytes) +
                  " bytes), the most a script file may hold";
            ::close(file);
            return false;
        }
        raw.append(buffer, size_t(got));
    }
    ::close(file);
    return true;
}

std::string TScenarioFolder::OtherLetters(const std::string &name) const {
    const std::filesystem::path path(name);
    const std::string leaf = path.filename().string();
    std::error_code failure;
    for (const auto &entry :
         std::filesystem::directory_iterator(Folder / path.parent_path(), failure)) {
        const std::string onDisk = entry.path().filename().string();
        if (onDisk.size() != leaf.size() || onDisk == leaf) continue;
        bool same = true;
        for (size_t at = 0; at < leaf.size() && same; ++at) {
            char a = onDisk[at], b = leaf[at];
            // Only ASCII capitals are folded; other bytes must match exactly, so "Title.MLE"
            // matches "title.mle".
            if (a >= 'A' && a <= 'Z') a = char(a + 32);
            if (b >= 'A' && b <= 'Z') b = char(b + 32);
            same = a == b;
        }
        // The first match in directory order is returned, with the asked-for parent kept:
        // "pics/A.bmp" for "pics/a.bmp".
        if (same) return (path.parent_path() / onDisk).string();
    }
    return {};
}

bool TScenarioFolder::LooksUtf8(std::string_view raw) {
    bool beyondAscii = false;
    for (size_t at = 0; at < raw.size();) {
        const auto byte = static_cast<unsigned char>(raw[at]);
        // Lead bytes give the sequence length: C2–DF two, E0–EF three, F0–F4 four. C0, C1, F5–FF
        // and stray continuation bytes give 0 and fail.
        const size_t length = byte < 0x80                   ? 1
                              : byte >= 0xC2 && byte < 0xE0 ? 2
                              : (byte >> 4) == 0xE          ? 3
                              : byte >= 0xF0 && byte < 0xF5 ? 4
                                                            : 0;
        // A sequence cut off by the end of the text fails, as does any following byte not of the
        // form 10xxxxxx. "é" as C3 A9 passes, since A9 & C0 is 80.
        if (length == 0 || at + length > raw.size()) return false;
        for (size_t next = 1; next < length; ++next)
            if ((static_cast<unsigned char>(raw[at + next]) & 0xC0) != 0x80) return false;
        beyondAscii = beyondAscii || length > 1;
        at += length;
    }
    // Valid text of ASCII alone gives false: at least one multi-byte character is needed.
    return beyondAscii;
}
