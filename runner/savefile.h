#pragma once

#include <functional>
#include <string>
#include <string_view>

// The save file on disk: written whole or not at all, read only as a regular file of bounded
// size, and set aside beside itself when it can't be used, never deleted.
class TSaveFile {
public:
    // Writes the bytes to a temporary file in the same folder, flushes and syncs it, renames it
    // over the path and syncs the folder: a crash at any moment leaves the old save or the new
    // one, whole. Creates the folder when it is missing. Throws TSaveError with why not (a full
    // disk and the file-size limit alike); the old save is then untouched. The file is the
    // owner's alone unless Shared: then it gets the mode a new file gets under the umask, for
    // files meant to be installed and passed on, not for saves.
    enum class TMode { Private, Shared };
    static void Write(const std::string &path, std::string_view bytes,
                      TMode mode = TMode::Private);
    // Reads the save; throws TSaveError when it is no regular file, is larger than a save may
    // be, or can't be read.
    static std::string Read(const std::string &path);
    // Whether anything at all stands at the path (a folder or a pipe counts: it is refused later).
    static bool Exists(const std::string &path);
    // Renames the save to PATH.bad (PATH.bad.2 and on when that is taken); gives the new name,
    // empty when it could not be renamed.
    static std::string SetAside(const std::string &path);
    // Removes the temporary files a writer killed before its rename left beside the save (PATH.
    // and six letters or digits); never the save, a save set aside, nor anything else. Quiet when
    // the folder is missing or a file can't be removed.
    static void RemoveLeftovers(const std::string &path);

    // For tests: runs after the temporary file is synced, before the rename.
    static inline std::function<void(const std::string &temporary)> BeforeRename;
};
