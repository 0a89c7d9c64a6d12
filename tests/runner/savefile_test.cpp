// The save on disk: written whole or not at all, even when the process is killed half-way or the
// disk is full; read only as a regular file of bounded size; set aside, never deleted. And the
// writer thread that keeps the disk away from the story.

#include "QMBSave.h"
#include "savefile.h"
#include "savewriter.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace {

namespace fs = std::filesystem;

struct TScratch {
    TScratch() {
        char name[] = "/tmp/lunaletta-save-XXXXXX";
        Path = ::mkdtemp(name);
    }
    ~TScratch() { fs::remove_all(Path); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto &entry : fs::recursive_directory_iterator(Path))
            names.push_back(fs::relative(entry.path(), Path).string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path Path;
};

TSaveGame Save(const std::string &next, int letters) {
    TSaveGame save;
    save.NextFile = next;
    for (int at = 0; at < letters; ++at)
        save.Received.push_back(
            {"t" + std::to_string(at), "h.bmp", "f.bmp", std::string(300, 'x')});
    return save;
}

TEST(SaveFile, WritesWholeAndLeavesNothingBeside) {
    TScratch scratch;
    const std::string path = (scratch.Path / "deep/er/one.save").string();
    TSaveFile::Write(path, Save("a.mle", 3).Encode());
    TSaveFile::Write(path, Save("b.mle", 5).Encode());
    EXPECT_EQ(TSaveGame::Decode(TSaveFile::Read(path)), Save("b.mle", 5));
    EXPECT_EQ(scratch.Names(), (std::vector<std::string>{"deep", "deep/er", "deep/er/one.save"}));
}

// A save is the player's alone whatever the umask; a file written to be shared gets the umask's mode.
TEST(SaveFile, ASaveStaysPrivateAndASharedFileTakesTheUmask) {
    TScratch scratch;
    const std::string save = (scratch.Path / "one.save").string();
    const std::string shared = (scratch.Path / "title.mle").string();
    const mode_t previous = ::umask(002);
    TSaveFile::Write(save, Save("a.mle", 1).Encode());
    TSaveFile::Write(shared, "<ml_event>", TSaveFile::TMode::Shared);
    ::umask(previous);
    struct stat status {};
    ASSERT_EQ(::stat(save.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(shared.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0664u);
}

// The process dies after the new save is written and synced, before it is renamed: the old save
// is what a later start finds, whole, and the start removes what the killed writer left beside it.
TEST(SaveFile, AKillBeforeTheRenameLeavesTheOldSave) {
    TScratch scratch;
    const std::string path = (scratch.Path / "one.save").string();
    const std::string old = Save("a.mle", 2).Encode();
    TSaveFile::Write(path, old);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TSaveFile::BeforeRename = [](const std::string &) { ::raise(SIGKILL); };
        TSaveFile::Write(path, Save("b.mle", 40).Encode());
        ::_exit(0); // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(TSaveFile::Read(path), old);
    EXPECT_EQ(TSaveGame::Decode(TSaveFile::Read(path)).NextFile, "a.mle");
    EXPECT_EQ(scratch.Names().size(), 2u) << "the killed writer's temporary file";
    TSaveFile::RemoveLeftovers(path);
    EXPECT_EQ(scratch.Names(), std::vector<std::string>{"one.save"});
}

// A full disk, as the file-size limit makes it even for root: the write fails with why, the old
// save is whole and no temporary file is left. Nothing in the child ignores SIGXFSZ but the
// writer itself: a write beyond the limit must fail, not kill the game.
TEST(SaveFile, AFullDiskLeavesTheOldSaveWhole) {
    struct Case {
        const char *what;
        bool oldSizeLimit; // the limit at the old save's size; else 1 byte
    };
    const Case cases[] = {{"a limit at the old save's size", true}, {"a 1-byte limit", false}};
    for (const Case &test : cases) {
        TScratch scratch;
        const std::string path = (scratch.Path / "one.save").string();
        const std::string old = Save("a.mle", 1).Encode();
        TSaveFile::Write(path, old);
        const rlim_t size = test.oldSizeLimit ? rlim_t(old.size()) : 1;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit limit{size, size};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(9);
            try {
                TSaveFile::Write(path, Save("b.mle", 40).Encode());
            } catch (const TSaveError &error) {
                ::_exit(std::string(error.Reason).find("can't write") == 0 ? 7 : 8);
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status))
            << test.what << ": killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 7) << test.what << ": 0 wrote, 8 another reason";
        EXPECT_EQ(TSaveFile::Read(path), old) << test.what;
        EXPECT_EQ(scratch.Names(), std::vector<std::string>{"one.save"}) << test.what;
    }
}

TEST(SaveFile, ReadsOnlyARegularFileOfBoundedSize) {
    TScratch scratch;
    const fs::path pipe = scratch.Path / "pipe.save";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directory(scratch.Path / "folder.save");
    const fs::path huge = scratch.Path / "huge.save";
    std::ofstream(huge).close();
    fs::resize_file(huge, TSaveGame::MaxSaveBytes + 1); // sparse: nothing is written
    struct Case {
        fs::path path;
        const char *reason;
    };
    const Case cases[] = {
        {pipe, "is not a regular file"},
        {scratch.Path / "folder.save", "is not a regular file"},
        {huge, "holds 67108865 bytes, at most 67108864"},
        {scratch.Path / "none.save", "No such file"},
    };
    for (const Case &test : cases) {
        std::string why;
        try {
            TSaveFile::Read(test.path.string());
        } catch (const TSaveError &error) {
            why = error.Reason;
        }
        EXPECT_NE(why.find(test.reason), std::string::npos) << test.path << ": " << why;
    }
}

TEST(SaveFile, SetsASaveAsideWithoutLosingAnEarlierOne) {
    TScratch scratch;
    const std::string path = (scratch.Path / "one.save").string();
    TSaveFile::Write(path, "first");
    EXPECT_EQ(TSaveFile::SetAside(path), path + ".bad");
    TSaveFile::Write(path, "second");
    EXPECT_EQ(TSaveFile::SetAside(path), path + ".bad.2");
    EXPECT_FALSE(TSaveFile::Exists(path));
    EXPECT_EQ(TSaveFile::Read(path + ".bad"), "first");
    EXPECT_EQ(TSaveFile::Read(path + ".bad.2"), "second");
}

// Only the names mkostemp makes from the save's are a writer's leftovers; a save set aside, another
// save's leftover and anything else stay.
TEST(SaveFile, RemovesOnlyTheLeftoversOfAWriter) {
    TScratch scratch;
    const std::vector<std::string> kept = {"other.save.AbC123", "x.save",        "x.save.AbC12",
                                           "x.save.AbC1234",    "x.save.Ab-123", "x.save.bad",
                                           "x.save.bad.10",     "x.save.bad.2",  "xx.save.AbC123"};
    for (const std::string &name : kept)
        std::ofstream(scratch.Path / name) << name;
    for (const char *name : {"x.save.AbC123", "x.save.000000", "x.save.zzzzzz"})
        std::ofstream(scratch.Path / name) << name;
    fs::create_directory(scratch.Path / "x.save.folder"); // not a file mkostemp makes
    TSaveFile::RemoveLeftovers((scratch.Path / "x.save").string());
    std::vector<std::string> left = kept;
    left.push_back("x.save.folder");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(scratch.Names(), left);
    EXPECT_EQ(TSaveFile::Read((scratch.Path / "x.save").string()), "x.save");
    // No folder yet: nothing to do, nothing to say.
    EXPECT_NO_THROW(TSaveFile::RemoveLeftovers((scratch.Path / "none/x.save").string()));
}

TEST(SaveWriter, WritesTheNewestSaveAndTellsAFailure) {
    TScratch scratch;
    const std::string path = (scratch.Path / "one.save").string();
    std::vector<std::string> failures;
    std::mutex lock;
    {
        TSaveWriter writer([&](const std::string &why) {
            std::lock_guard guard(lock);
            failures.push_back(why);
        });
        for (int at = 0; at < 20; ++at)
            writer.Post(path, Save("f" + std::to_string(at) + ".mle", at));
        writer.Flush();
        EXPECT_EQ(TSaveGame::Decode(TSaveFile::Read(path)), Save("f19.mle", 19));
        // A folder that can't be made: its place is taken by a file.
        std::ofstream(scratch.Path / "blocked").put('x');
        writer.Post((scratch.Path / "blocked/one.save").string(), Save("x.mle", 0));
        writer.Flush();
        writer.Post(path, Save("last.mle", 1)); // still waiting as the writer ends: written
    }
    EXPECT_EQ(TSaveGame::Decode(TSaveFile::Read(path)).NextFile, "last.mle");
    std::lock_guard guard(lock);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].rfind("can't make the folder", 0), 0u) << failures[0];
}

} // namespace
