#pragma once

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>

// A file its owner may not read, and a test process that can't read it either. Root reads any
// file through its capabilities, so for as long as this lives the process holds the two that
// override read permissions out of its effective set; it keeps them permitted and takes them
// back at the end. Readable() tells whether the file still opens, so the test can skip then.
class TUnreadableFile {
public:
    explicit TUnreadableFile(const std::filesystem::path &path) : Path(path) {
        ::chmod(Path.c_str(), 0);
        if (::syscall(SYS_capget, &Header, Saved) != 0) return;
        __user_cap_data_struct lowered[2] = {Saved[0], Saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        Lowered = ::syscall(SYS_capset, &Header, lowered) == 0;
    }
    ~TUnreadableFile() {
        if (Lowered) ::syscall(SYS_capset, &Header, Saved);
        ::chmod(Path.c_str(), 0644);
    }
    TUnreadableFile(const TUnreadableFile &) = delete;
    TUnreadableFile &operator=(const TUnreadableFile &) = delete;

    bool Readable() const {
        const int file = ::open(Path.c_str(), O_RDONLY);
        if (file >= 0) ::close(file);
        return file >= 0;
    }

private:
    std::filesystem::path Path;
    __user_cap_header_struct Header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct Saved[2]{};
    bool Lowered = false;
};
