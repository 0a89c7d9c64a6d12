#include "savefile.h"

#include "QMBSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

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

} // namespace

void TSaveFile::Write(const std::string &path, std::string_view bytes) {
    const std::filesystem::path target(path);
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure)
        throw TSaveError("can't make the folder " + folder.string() + ": " + failure.message());
    std::string temporary = path + ".XXXXXX";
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
