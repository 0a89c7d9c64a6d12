#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// What stands at a path where a game file is looked for: the bytes of a file, or something that
// is no readable file of them.
enum class THostileFileKind {
    Bytes,         // a plain file of the bytes given
    Directory,     // a folder
    Fifo,          // a named pipe that no writer ever opens
    EndlessDevice, // a link to /dev/zero, which never ends
    DanglingLink,  // a link to nothing
    HugeFile,      // a sound file's head, grown (sparsely) one byte past the reader's limit
    Missing,       // nothing at all
};

// Puts the kind at the path: content is the file's bytes for Bytes and the head of HugeFile;
// limit is the most bytes the file's reader takes.
void MakeHostileFile(const std::filesystem::path &file, THostileFileKind kind,
                     const std::string &content, std::uintmax_t limit);
