// Reading and replacing files: what is refused, what a planted link cannot
// do, and copies moved aside that never overwrite each other.

#include "engine/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "engine/save_status.h"
#include "support/world_fixture.h"

namespace sr {
namespace {

std::string Slurp(const std::filesystem::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

class FileIoTest : public ::testing::Test {
protected:
    test::TempDir dir_;
    std::filesystem::path At(const char* name) const { return dir_.path() / name; }
};

TEST_F(FileIoTest, ReadsRefuseWhatIsNotARegularFileOrTooLarge) {
    std::ofstream(At("big.json")) << std::string(2000, ' ');
    std::filesystem::create_symlink("/dev/zero", At("zero.json"));
    ASSERT_EQ(::mkfifo(At("fifo.json").c_str(), 0644), 0);
    std::filesystem::create_directory(At("folder.json"));
    struct Case {
        const char* file;
        size_t limit;
        const char* reason;
    } cases[] = {
        {"zero.json", kMaxReadBytes, "it is a device"},
        {"fifo.json", kMaxReadBytes, "it is a pipe"},  // refused at once, not waited on
        {"folder.json", kMaxReadBytes, "it is a directory"},
        {"big.json", 1000, "2000 bytes, more than"},
        {"missing.json", kMaxReadBytes, "No such file or directory"},
    };
    for (const Case& c : cases) {
        std::string text = "old", error;
        EXPECT_FALSE(ReadFileText(At(c.file), text, error, c.limit)) << c.file;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.file << ": " << error;
        EXPECT_TRUE(text.empty()) << c.file;
    }
    std::string text, error;
    EXPECT_TRUE(ReadFileText(At("big.json"), text, error, 2000)) << error;
    EXPECT_EQ(text.size(), 2000u);
}

TEST_F(FileIoTest, APlantedLinkIsNeverFollowedOrEmptied) {
    // Someone plants links where a fixed temporary name would have been.
    std::ofstream(At("precious.txt")) << "the player's other file";
    for (const char* planted : {"settings.json.tmp", "settings.json.tmp.1"})
        std::filesystem::create_symlink(At("precious.txt"), At(planted));
    std::string error;
    ASSERT_TRUE(WriteFileAtomic(At("settings.json"), "{\"ints\":{}}\n", &error)) << error;
    EXPECT_EQ(Slurp(At("precious.txt")), "the player's other file");
    EXPECT_EQ(Slurp(At("settings.json")), "{\"ints\":{}}\n");
    EXPECT_FALSE(std::filesystem::is_symlink(At("settings.json")));
    // Nothing else was left behind besides the planted links.
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir_.path())) (void)e, ++entries;
    EXPECT_EQ(entries, 4);
}

TEST_F(FileIoTest, AFailedWriteSaysWhyAndLeavesTheOldFile) {
    std::ofstream(At("blocker")) << "a file where a folder should be";
    std::string error;
    EXPECT_FALSE(WriteFileAtomic(At("blocker") / "settings.json", "{}", &error));
    EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;

    std::ofstream(At("s.json")) << "old";
    EXPECT_FALSE(WriteFileAtomic(At("s.json"), "new", &error, /*simulateCrashBeforeRename=*/true));
    EXPECT_EQ(Slurp(At("s.json")), "old");
    DataFolderLock folder(dir_.path());
    ASSERT_TRUE(folder.held()) << folder.error();
    RemoveLeftoverTemporaries(At("s.json"));
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir_.path())) (void)e, ++entries;
    EXPECT_EQ(entries, 3) << "the crashed write's temporary file is cleared on the next open "
                             "(the blocker, the file and the lock file stay)";
}

// Only a regular file is replaced: whatever else is at the path stays as it
// was, and the write says what it found. A file replaced keeps its mode.
TEST_F(FileIoTest, WritesReplaceOnlyRegularFiles) {
    std::ofstream(At("target.txt")) << "not the game's";
    std::filesystem::create_symlink(At("target.txt"), At("file_link.json"));
    std::filesystem::create_directory(At("folder"));
    std::filesystem::create_symlink(At("folder"), At("folder_link.json"));
    std::filesystem::create_symlink("/dev/null", At("device_link.json"));
    ASSERT_EQ(::mkfifo(At("fifo.json").c_str(), 0644), 0);
    std::filesystem::create_directory(At("folder.json"));
    const struct {
        const char* file;
        std::filesystem::file_type type;
        const char* reason;
    } cases[] = {
        {"file_link.json", std::filesystem::file_type::symlink, "it is a symbolic link"},
        {"folder_link.json", std::filesystem::file_type::symlink, "it is a symbolic link"},
        {"device_link.json", std::filesystem::file_type::symlink, "it is a symbolic link"},
        {"fifo.json", std::filesystem::file_type::fifo, "it is a pipe"},
        {"folder.json", std::filesystem::file_type::directory, "it is a directory"},
        {"/dev/null", std::filesystem::file_type::character, "it is a device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::filesystem::path f = c.file[0] == '/' ? c.file : At(c.file);
        std::string error, why;
        EXPECT_FALSE(MayReplace(f, why));
        EXPECT_FALSE(WriteFileAtomic(f, "{}", &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
        SyncPacer pacer;
        EXPECT_FALSE(pacer.Write(f, "{}", &error));
        EXPECT_EQ(std::filesystem::symlink_status(f).type(), c.type);
    }
    EXPECT_EQ(Slurp(At("target.txt")), "not the game's");
    EXPECT_TRUE(std::filesystem::is_empty(At("folder")));

    ASSERT_EQ(::chmod(At("target.txt").c_str(), 0600), 0);
    std::string error;
    ASSERT_TRUE(WriteFileAtomic(At("target.txt"), "new", &error)) << error;
    struct stat st {};
    ASSERT_EQ(::stat(At("target.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_TRUE(WriteFileAtomic(At("fresh.txt"), "new", &error)) << error;
    ASSERT_EQ(::stat(At("fresh.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0644, 0644u) << "a new file is readable as before";
}

// While another game holds the folder, its writes in flight are not taken
// for a killed write's leftovers.
TEST_F(FileIoTest, LeftoversAreClearedOnlyWhileNoOtherGameHoldsTheFolder) {
    std::ofstream(At("s.json")) << "old";
    std::ofstream(At("s.json.tmp.77.0.1")) << "another game's write in flight";
    const auto lockFile = dir_.path() / DataFolderLock::kLockFile;
    int other = ::open(lockFile.c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);  // the other game
    {
        DataFolderLock folder(dir_.path());
        EXPECT_FALSE(folder.held());
        EXPECT_TRUE(folder.inUse());
        EXPECT_NE(folder.error().find("is in use by another game"), std::string::npos)
            << folder.error();
        RemoveLeftoverTemporaries(At("s.json"));
        EXPECT_TRUE(std::filesystem::exists(At("s.json.tmp.77.0.1")));
    }
    ::close(other);  // the other game ends
    DataFolderLock folder(dir_.path());
    ASSERT_TRUE(folder.held()) << folder.error();
    {
        DataFolderLock again(dir_.path());  // a second hold in one game shares the lock
        EXPECT_TRUE(again.held());
    }
    EXPECT_TRUE(DataFolderLock::Holds(dir_.path()));
    RemoveLeftoverTemporaries(At("s.json"));
    EXPECT_FALSE(std::filesystem::exists(At("s.json.tmp.77.0.1")));
    EXPECT_EQ(Slurp(At("s.json")), "old");
}

// A file written many times a second is written and renamed every time but
// synced about once a second, and every owed sync is paid when asked.
TEST_F(FileIoTest, ABurstOfWritesSyncsAboutOnceASecond) {
    SaveStatus status;
    SyncPacer pacer(&status);
    const auto f = At("coins.json");
    struct Case {
        double now;
        const char* action;  // "write", "due" (end of a frame) or "all"
        bool owedAfter;
    };
    const Case cases[] = {
        {10.0, "write", false},  // a first write syncs at once
        {10.2, "write", true},   // inside the second: written, its sync owed
        {10.4, "write", true},
        {10.9, "due", true},   // not yet a second since the last sync
        {11.0, "due", false},  // the second is up: paid
        {11.3, "write", true},
        {11.5, "all", false},    // the zone paid off, the app paused, the game ended
        {12.6, "write", false},  // a second after the last sync: syncs at once
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.now) + " " + c.action);
        pacer.SetNow(c.now);
        const std::string text = std::to_string(++n);
        if (std::string(c.action) == "write") {
            ASSERT_TRUE(pacer.Write(f, text));
            EXPECT_EQ(Slurp(f), text) << "on disk at once, synced or not";
        } else {
            EXPECT_TRUE(std::string(c.action) == "all" ? pacer.PayAll() : pacer.PayDue());
        }
        EXPECT_EQ(pacer.owes(), c.owedAfter);
    }
    // A sync that fails is reported and tried again a second later.
    pacer.SetNow(12.8);
    ASSERT_TRUE(pacer.Write(f, "last"));
    std::filesystem::remove(f);
    EXPECT_FALSE(pacer.PayAll());
    EXPECT_FALSE(status.ok());
    EXPECT_TRUE(pacer.owes());
    std::ofstream(f) << "back";
    pacer.SetNow(13.5);
    EXPECT_TRUE(pacer.PayDue()) << "not a second since the failed try: nothing tried";
    EXPECT_FALSE(status.ok());
    pacer.SetNow(13.9);
    EXPECT_TRUE(pacer.PayDue());
    EXPECT_TRUE(status.ok());
    EXPECT_FALSE(pacer.owes());
}

// Within a burst the old text is swapped into one temporary file that the
// next write refills; a copy another name links to (a backup's hard link) is
// never emptied, and nothing is left once the burst is paid or the pacer ends.
TEST_F(FileIoTest, ABurstRefillsOneTemporaryAndNeverEmptiesALinkedCopy) {
    const auto f = At("coins.json");
    DataFolderLock folder(dir_.path());  // the game's, so its reads clear leftovers
    auto entries = [&] {
        int n = 0;
        for (auto& e : std::filesystem::directory_iterator(dir_.path()))
            n += e.path().filename() != DataFolderLock::kLockFile;
        return n;
    };
    {
        SyncPacer pacer;
        pacer.SetNow(10);
        ASSERT_TRUE(pacer.Write(f, "1"));
        std::filesystem::create_hard_link(f, At("backup1"));
        double now = 10;
        for (const char* text : {"2", "3", "4", "5", "6", "7"}) {
            SCOPED_TRACE(text);
            pacer.SetNow(now += 0.02);
            if (std::string(text) == "5") std::filesystem::create_hard_link(f, At("backup4"));
            if (std::string(text) == "7") RemoveLeftoverTemporaries(f);  // a read of the file
            ASSERT_TRUE(pacer.Write(f, text));
            EXPECT_EQ(Slurp(f), text);
            EXPECT_EQ(Slurp(At("backup1")), "1");
            if (std::filesystem::exists(At("backup4"))) {
                EXPECT_EQ(Slurp(At("backup4")), "4");
            }
            EXPECT_LE(entries(), 2 + int(std::filesystem::exists(At("backup4"))) + 1)
                << "at most one temporary beside the file";
        }
        EXPECT_TRUE(pacer.PayAll());
        EXPECT_EQ(entries(), 3) << "the file and the two backups, no temporary";
        pacer.SetNow(now += 0.02);
        ASSERT_TRUE(pacer.Write(f, "8"));
        pacer.SetNow(now += 0.02);
        ASSERT_TRUE(pacer.Write(f, "9"));
    }
    EXPECT_EQ(Slurp(f), "9");
    EXPECT_EQ(entries(), 3) << "the pacer's end removes its temporary";
}

TEST_F(FileIoTest, CopiesMovedAsideAreNumberedNeverOverwritten) {
    std::string error;
    for (const char* text : {"first", "second", "third"}) {
        std::ofstream(At("settings.json")) << text;
        EXPECT_FALSE(MoveAside(At("settings.json"), ".damaged", error).empty()) << error;
    }
    EXPECT_EQ(Slurp(At("settings.json.damaged")), "first");
    EXPECT_EQ(Slurp(At("settings.json.damaged.2")), "second");
    EXPECT_EQ(Slurp(At("settings.json.damaged.3")), "third");
    EXPECT_FALSE(std::filesystem::exists(At("settings.json")));
}

}  // namespace
}  // namespace sr
