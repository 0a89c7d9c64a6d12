/*
 * Puts the named kind of thing at a path, so a reader can be tried on it: a file of given bytes, a
 * folder, a pipe, a link, a sparse oversized file, or nothing.
 */
#include "hostile_file.h"

#include <sys/stat.h>

#include <fstream>

namespace fs = std::filesystem;

void MakeHostileFile(const fs::path &file, THostileFileKind kind, const std::string &content,
                     std::uintmax_t limit) {
    switch (kind) {
    case THostileFileKind::Bytes:
        std::ofstream(file, std::ios::binary) << content;
        break;
    case THostileFileKind::Directory:
        fs::create_directory(file);
        break;
    case THostileFileKind::Fifo:
        mkfifo(file.c_str(), 0644);
        break;
    case THostileFileKind::EndlessDevice:
        fs::create_symlink("/dev/zero", file);
        break;
    case THostileFileKind::DanglingLink:
        // The link's target is the path with .gone added, which nothing here creates.
        fs::create_symlink(file.string() + ".gone", file);
        break;
    case THostileFileKind::HugeFile:
        std::ofstream(file, std::ios::binary) << content;
        fs::resize_file(file, limit + 1); // sparse: costs no disk
        break;
    case THostileFileKind::Missing:
        break;
    }
}
