// Reading and replacing files: what is refused, what a planted link cannot
// do, and copies moved aside that never overwrite each other.

#include "engine/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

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
    RemoveLeftoverTemporaries(At("s.json"));
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir_.path())) (void)e, ++entries;
    EXPECT_EQ(entries, 2) << "the crashed write's temporary file is cleared on the next open";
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
