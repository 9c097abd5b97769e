// The settings store: defaults, durability across restarts and crashes.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/engine.h"
#include "support/world_fixture.h"

namespace sr {
namespace {

using SettingsTest = test::WorldTest;

TEST_F(SettingsTest, ReadsDefaultsUntilWrittenAndSurvivesARestart) {
    EXPECT_EQ(Settings::GetInt("Coins", 0), 0);
    EXPECT_EQ(Settings::GetInt("Vibration", 1), 1);
    Settings::SetInt("Coins", 120);
    Settings::SetFloat("Volume", 0.1f);
    Settings::SetString("MavexID", "key");
    world().Step();  // durable by the end of the frame
    // The reads after the restart have to come from what that one frame saved, so nothing here
    // asks for a save by hand.
    Restart();
    EXPECT_EQ(Settings::GetInt("Coins", 0), 120);
    EXPECT_FLOAT_EQ(Settings::GetFloat("Volume", 1), 0.1f);
    EXPECT_EQ(Settings::GetString("MavexID", ""), "key");
    std::ifstream in(dataDir() / "settings.json");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // 0.1f is not exactly 0.1: widened to double it prints as 0.10000000149 and so on. The two
    // searches together demand the short form that still reads back as the same float.
    EXPECT_NE(text.find("0.1"), std::string::npos);
    EXPECT_EQ(text.find("0.100000001"), std::string::npos);
}

// The file keeps one layout however its sections change (the whole numbers
// are written directly, the rest kept from the last change).
TEST_F(SettingsTest, TheFileIsAlwaysInItsOneLayout) {
    auto text = [&] {
        std::ifstream in(dataDir() / "settings.json");
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    // Runs a frame so the pending change reaches the file, then parses the text and dumps it again
    // with a two-space indent. The bytes must match exactly, which also fixes the key order,
    // because nlohmann::json keeps object keys sorted. The step name tells which change broke the
    // layout.
    auto inLayout = [&](const char* step) {
        world().Step();
        const std::string t = text();
        EXPECT_EQ(t, nlohmann::json::parse(t).dump(2) + "\n") << step;
        return t;
    };
    Settings::SetInt("Coins", 5);
    inLayout("ints alone");
    Settings::SetFloat("Volume", 0.25f);
    // The quotes, tab, newline and backslash must be escaped in the file, while é stays as plain
    // UTF-8, since dump does not escape non-ASCII text by default.
    Settings::SetString("Name \"q\"\t\u00e9", "line\nnext \\ \u00e9");
    Settings::SetInt("A\u00e9", -7);
    inLayout("every section, keys and texts that need escapes");
    Settings::SetInt("Coins", 6);
    EXPECT_NE(inLayout("only a whole number changed").find("\"Coins\": 6"), std::string::npos);
    Settings::SetInt("Volume", 3);  // a float becomes a whole number
    Settings::DeleteKey("Name \"q\"\t\u00e9");
    const std::string t = inLayout("a key changed type, another deleted");
    // An emptied section must still be written as {}: if it were left out, the lookup would give
    // null, which is not equal to an empty object.
    EXPECT_EQ(nlohmann::json::parse(t)["floats"], nlohmann::json::object());
    EXPECT_EQ(nlohmann::json::parse(t)["strings"], nlohmann::json::object());
    EXPECT_EQ(nlohmann::json::parse(t)["ints"]["Volume"], 3);
}

TEST_F(SettingsTest, ACrashBetweenWriteAndRenameKeepsTheLastSavedValues) {
    Settings::SetInt("Coins", 10);
    world().Step();
    Settings::SetInt("Coins", 99);
    // The flag is static and so shared by every store in the process. It is cleared right after
    // the one frame that needs it, or later saves would stop short of the rename too.
    SettingsStore::crashBeforeRenameForTest = true;
    world().Step();
    SettingsStore::crashBeforeRenameForTest = false;
    // The process dies here; a new one starts from the file on disk.
    SettingsStore reloaded(dataDir() / "settings.json");
    // 10 was saved by the first frame; 99 never got past the rename, so a fresh store cannot see
    // it.
    EXPECT_EQ(reloaded.GetInt("Coins", 0), 10);
}

TEST_F(SettingsTest, ADamagedFileIsMovedAsideNotLost) {
    world().Step();
    { std::ofstream(dataDir() / "settings.json") << "{\"ints\": {\"Coins\": 5"; }
    SettingsStore s(dataDir() / "settings.json");
    // The text breaks off inside the object, so the file does not parse and even the readable 5 is
    // not taken over. The default of -1 tells "missing" apart from both 5 and 0.
    EXPECT_EQ(s.GetInt("Coins", -1), -1);
    EXPECT_TRUE(std::filesystem::exists(dataDir() / "settings.json.damaged"));
}

// Writes the settings file as a player's copy might look, then opens it.
std::string OpenDamaged(const std::filesystem::path& dir, const std::string& text) {
    // The unnamed stream closes at the end of this statement, so the text is complete on disk
    // before the store opens it.
    std::ofstream(dir / "settings.json") << text;
    testing::internal::CaptureStderr();
    SettingsStore s(dir / "settings.json");
    // Writes the surviving values back to settings.json, where the caller's next store looks for
    // them.
    EXPECT_TRUE(s.Flush());
    return testing::internal::GetCapturedStderr();
}

TEST_F(SettingsTest, BadKeysAreDroppedOneByOneAndEveryDamagedCopyIsKept) {
    world().Step();
    // 4294967396 is 2^32 + 100, so cutting it to 32 bits would give 100. Big is one below the
    // smallest int and is dropped; Low is exactly the smallest and stays. 1e39 is a valid double
    // but above the largest float, about 3.4e38.
    const std::string first = R"({"ints": {"Coins": 4294967396, "LevelNo": 7, "Score": "many",
                                  "Big": -2147483649, "Low": -2147483648},
                         "floats": {"Volume": 0.5, "Huge": 1e39},
                         "strings": {"Name": "Ana", "Bad": 3},
                         "extras": {}})";
    std::string err = OpenDamaged(dataDir(), first);
    for (const char* bad :
         {"/ints/Coins: 4294967396 is out of range", "/ints/Score: expected a whole number",
          "/ints/Big: -2147483649 is out of range", "/floats/Huge: 1e+39 is out of range",
          "/strings/Bad: expected a text", "/extras: unknown section"})
        EXPECT_NE(err.find(bad), std::string::npos) << bad << " in: " << err;
    EXPECT_NE(err.find("settings.json.damaged"), std::string::npos) << err;
    SettingsStore kept(dataDir() / "settings.json");
    EXPECT_EQ(kept.GetInt("Coins", -1), -1) << "never wrapped to 100";
    EXPECT_EQ(kept.GetInt("LevelNo", 0), 7);
    EXPECT_EQ(kept.GetInt("Low", 0), -2147483648);
    EXPECT_FLOAT_EQ(kept.GetFloat("Volume", 0), 0.5f);
    EXPECT_EQ(kept.GetString("Name", ""), "Ana");

    // A second damaged file goes beside the first, which holds the progress.
    err = OpenDamaged(dataDir(), R"({"ints": {"Coins": 1e400}})");
    // 1e400 does not even fit a double, so parsing itself fails, unlike 1e39 above, which costs
    // only its own key. Column 20 is where the number starts.
    EXPECT_NE(err.find("number out of range at line 1, column 20"), std::string::npos) << err;
    std::ifstream firstCopy(dataDir() / "settings.json.damaged");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(firstCopy)), {}), first);
    EXPECT_TRUE(std::filesystem::exists(dataDir() / "settings.json.damaged.2"));
}

TEST_F(SettingsTest, AFolderThatCannotBeWrittenIsReportedOnceAndRetriedNowAndThen) {
    std::filesystem::path folder = dataDir() / "data";
    // A plain file under the folder's name makes every attempt to write below it fail with "Not a
    // directory".
    std::ofstream(folder) << "a file in the folder's place";
    testing::internal::CaptureStderr();
    {
        WorldOptions o;
        o.dataDir = folder;
        World w(o);
        Settings::SetInt("Coins", 1);
        w.RunFrames(600);  // 10 s of play, a change every frame
        // The values run from 2 to 601, so 601 is the one that must reach the disk once saving
        // works again.
        for (int i = 0; i < 600; ++i) {
            Settings::SetInt("Coins", i + 2);
            w.Step();
        }
        EXPECT_FALSE(w.saveStatus().ok());
        EXPECT_NE(w.saveStatus().Describe().find("Not a directory"), std::string::npos);
        // The folder comes back: the next retry saves, and says so.
        std::filesystem::remove(folder);
        // One full retry interval at 60 frames per second plus one frame, so a retry falls inside
        // it whenever the last attempt was made. Nothing is set here: the unsaved change itself
        // must still be waiting.
        w.RunFrames(int(60 * SettingsStore::kRetrySeconds) + 1);
        EXPECT_TRUE(w.saveStatus().ok());
    }
    std::string err = testing::internal::GetCapturedStderr();
    size_t reports = 0;
    for (size_t p = err.find("cannot save the settings"); p != std::string::npos;
         p = err.find("cannot save the settings", p + 1))
        ++reports;
    // 1200 frames without a working folder give one message, not one per attempt.
    EXPECT_EQ(reports, 1u) << err;
    EXPECT_NE(err.find("saving the settings works again"), std::string::npos) << err;
    SettingsStore back(folder / "settings.json");
    EXPECT_EQ(back.GetInt("Coins", 0), 601);
}

TEST_F(SettingsTest, TypesDoNotMix) {
    Settings::SetInt("k", 3);
    // A stored 3 is neither turned into "3" nor into 3.0; asking for another type gives the
    // caller's default.
    EXPECT_EQ(Settings::GetString("k", "d"), "d");
    EXPECT_FLOAT_EQ(Settings::GetFloat("k", 2.5f), 2.5f);
}

}  // namespace
}  // namespace sr
