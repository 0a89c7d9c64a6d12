#include "savefile.h"

#include "QMBSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace {

// mkostemp turns the last six Xs of PATH.XXXXXX into letters and digits of its own.
constexpr std::size_t TemporaryLetters = 6;

[[noreturn]] void Fail(const std::string &what, int error) {
    throw TSaveError(what + ": " + std::strerror(error));
}

// Closes the descriptor on every way out.
struct TDescriptor {
    int Value = -1;
    ~TDescriptor() {
        if (Value >= 0) ::close(Value);
    }
};

// The mode open() gives a new file: 0666 less the umask. /proc tells the umask without changing it
// for the process's other threads; where it can't, the umask is read by setting it back at once.
mode_t SharedFileMode() {
    mode_t mask = 0;
    bool known = false;
    if (FILE *status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned value = 0;
        while (!known && std::fgets(line, sizeof line, status))
            known = std::sscanf(line, "Umask: %o", &value) == 1;
        std::fclose(status);
        mask = mode_t(value);
    }
    if (!known) {
        mask = ::umask(0);
        ::umask(mask);
    }
    return 0666 & ~mask;
}

} // namespace

void TSaveFile::Write(const std::string &path, std::string_view bytes, TMode mode) {
    // A write beyond the file-size limit (ulimit -f) would kill the whole game with SIGXFSZ;
    // ignored, write() fails with EFBIG and the save fails as on a full disk.
    static std::once_flag sizeSignal;
    std::call_once(sizeSignal, [] { std::signal(SIGXFSZ, SIG_IGN); });
    const std::filesystem::path target(path);
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure)
        throw TSaveError("can't make the folder " + folder.string() + ": " + failure.message());
    std::string temporary = path + "." + std::string(TemporaryLetters, 'X');
    TDescriptor file;
    file.Value = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (file.Value < 0) Fail("can't make a temporary file in " + folder.string(), errno);
    const auto abandon = [&](const std::string &what, int error) {
        ::unlink(temporary.c_str());
        Fail(what, error);
    };
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(file.Value, bytes.data() + done, bytes.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            abandon("can't write " + temporary, errno);
        }
        done += std::size_t(wrote);
    }
    // mkostemp makes the file 0600, which is what a save keeps.
    if (mode == TMode::Shared && ::fchmod(file.Value, SharedFileMode()) != 0)
        abandon("can't set the mode of " + temporary, errno);
    if (::fsync(file.Value) != 0) abandon("can't sync " + temporary, errno);
    if (::close(file.Value) != 0) {
        file.Value = -1;
        abandon("can't close " + temporary, errno);
    }
    file.Value = -1;
    if (BeforeRename) BeforeRename(temporary);
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        abandon("can't rename " + temporary + " to " + path, errno);
    // The rename itself is on disk only once the folder is.
    TDescriptor directory;
    directory.Value = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory.Value < 0 || ::fsync(directory.Value) != 0)
        Fail("can't sync the folder " + folder.string(), errno);
}

std::string TSaveFile::Read(const std::string &path) {
    TDescriptor file;
    // Not blocking: a pipe put in the save's place must not hold the start-up.
    file.Value = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file.Value < 0) Fail("can't open " + path, errno);
    struct stat status {};
    if (::fstat(file.Value, &status) != 0) Fail("can't look at " + path, errno);
    if (!S_ISREG(status.st_mode)) throw TSaveError(path + " is not a regular file");
    if (std::uint64_t(status.st_size) > TSaveGame::MaxSaveBytes)
        throw TSaveError(path + " holds " + std::to_string(status.st_size) + " bytes, at most " +
                         std::to_string(TSaveGame::MaxSaveBytes) + " are allowed");
    std::string bytes;
    bytes.reserve(std::size_t(status.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.Value, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            Fail("can't read " + path, errno);
        }
        // A file that grows while it is read is held to the limit all the same.
        if (bytes.size() + std::size_t(got) > TSaveGame::MaxSaveBytes)
            throw TSaveError(path + " holds more than " + std::to_string(TSaveGame::MaxSaveBytes) +
                             " bytes");
        bytes.append(buffer, std::size_t(got));
    }
    return bytes;
}

bool TSaveFile::Exists(const std::string &path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

std::string TSaveFile::SetAside(const std::string &path) {
    for (int number = 1; number <= 100; ++number) {
        const std::string aside = path + ".bad" + (number > 1 ? "." + std::to_string(number) : "");
        if (Exists(aside)) continue;
        return ::rename(path.c_str(), aside.c_str()) == 0 ? aside : std::string();
    }
    return {};
}

void TSaveFile::RemoveLeftovers(const std::string &path) {
    const std::filesystem::path target(path);
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    const std::string stem = target.filename().string() + ".";
    // Letters and digits of ASCII, as mkostemp picks them, whatever the locale says.
    const auto own = [](char letter) {
        return (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z') ||
               (letter >= '0' && letter <= '9');
    };
    const auto leftover = [&](const std::string &name) {
        return name.size() == stem.size() + TemporaryLetters &&
               name.compare(0, stem.size(), stem) == 0 &&
               std::all_of(name.begin() + std::ptrdiff_t(stem.size()), name.end(), own);
    };
    std::error_code failure;
    for (std::filesystem::directory_iterator entry(folder, failure), end; !failure && entry != end;
         entry.increment(failure)) {
        std::error_code ignored;
        // Only what mkostemp makes: a regular file, not a link or folder of that name.
        if (leftover(entry->path().filename().string()) && entry->is_regular_file(ignored) &&
            !entry->is_symlink(ignored))
            std::filesystem::remove(entry->path(), ignored);
    }
}
