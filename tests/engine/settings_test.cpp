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
    Restart();
    EXPECT_EQ(Settings::GetInt("Coins", 0), 120);
    EXPECT_FLOAT_EQ(Settings::GetFloat("Volume", 1), 0.1f);
    EXPECT_EQ(Settings::GetString("MavexID", ""), "key");
    std::ifstream in(dataDir() / "settings.json");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("0.1"), std::string::npos);
    EXPECT_EQ(text.find("0.100000001"), std::string::npos);
}

TEST_F(SettingsTest, ACrashBetweenWriteAndRenameKeepsTheLastSavedValues) {
    Settings::SetInt("Coins", 10);
    world().Step();
    Settings::SetInt("Coins", 99);
    SettingsStore::crashBeforeRenameForTest = true;
    world().Step();
    SettingsStore::crashBeforeRenameForTest = false;
    // The process dies here; a new one starts from the file on disk.
    SettingsStore reloaded(dataDir() / "settings.json");
    EXPECT_EQ(reloaded.GetInt("Coins", 0), 10);
}

TEST_F(SettingsTest, ADamagedFileIsMovedAsideNotLost) {
    world().Step();
    { std::ofstream(dataDir() / "settings.json") << "{\"ints\": {\"Coins\": 5"; }
    SettingsStore s(dataDir() / "settings.json");
    EXPECT_EQ(s.GetInt("Coins", -1), -1);
    EXPECT_TRUE(std::filesystem::exists(dataDir() / "settings.json.damaged"));
}

TEST_F(SettingsTest, TypesDoNotMix) {
    Settings::SetInt("k", 3);
    EXPECT_EQ(Settings::GetString("k", "d"), "d");
    EXPECT_FLOAT_EQ(Settings::GetFloat("k", 2.5f), 2.5f);
}

}  // namespace
}  // namespace sr
