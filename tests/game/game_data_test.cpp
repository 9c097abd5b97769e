// Game data: the persistent counters and switches, and the number abbreviation.

#include "game/data/game_data.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "support/world_fixture.h"

namespace sr {
namespace {

// Checks the static GameData accessors against the settings store of the running world, and
// Sortrn, which turns an amount into short text. The Sortrn cases are a table of values and
// expected strings. The accessors are gathered into a list of key, default, getter and setter, so
// one test can walk them all, and the remaining tests restart the world to see what is kept, reset
// or dropped on reading the file back.
struct SortrnCase {
    int value;
    const char* text;
};

class SortrnTest : public ::testing::TestWithParam<SortrnCase> {};

// A unit begins at 900 of the one below: 899 stays as it is and 900 becomes 0.9K, just as 899999
// is 899.9K and 900000 is 0.9M. Further digits are cut, so 1999 gives 1.9K, and a zero decimal is
// left out, so 1099 gives 1K. The negative case comes back unshortened.
TEST_P(SortrnTest, AbbreviatesByTruncation) {
    EXPECT_EQ(GameData::Sortrn(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, SortrnTest,
    ::testing::Values(SortrnCase{0, "0"}, SortrnCase{899, "899"}, SortrnCase{-5000, "-5000"},
                      SortrnCase{900, "0.9K"}, SortrnCase{950, "0.9K"}, SortrnCase{999, "0.9K"},
                      SortrnCase{1000, "1K"}, SortrnCase{1099, "1K"}, SortrnCase{1100, "1.1K"},
                      SortrnCase{1999, "1.9K"}, SortrnCase{12345, "12.3K"},
                      SortrnCase{899999, "899.9K"}, SortrnCase{900000, "0.9M"},
                      SortrnCase{1000000, "1M"}, SortrnCase{8999999, "8.9M"},
                      SortrnCase{123456789, "123.4M"}, SortrnCase{2147483647, "2.1B"}),
    [](const ::testing::TestParamInfo<SortrnCase>& info) {
        std::string n = std::to_string(info.param.value);
        // A minus sign is not allowed in a gtest name, so -5000 is listed as vm5000.
        for (auto& c : n)
            if (c == '-') c = 'm';
        return "v" + n;
    });

struct Property {
    const char* key;
    // What the getter returns while the store has no value: 1 for Vibration and SoundVolume, 0 for
    // the others.
    int def;
    std::function<int()> get;
    std::function<void(int)> set;
};

// Getter and setter share one overloaded name, so each is wrapped in a lambda that picks the
// overload by its call.
std::vector<Property> Properties() {
    return {
        {"PP", 0, [] { return GameData::PP(); }, [](int v) { GameData::PP(v); }},
        {"LevelNo", 0, [] { return GameData::LevelNo(); }, [](int v) { GameData::LevelNo(v); }},
        {"VisibleLevelId", 0, [] { return GameData::VisibleLevelId(); },
         [](int v) { GameData::VisibleLevelId(v); }},
        {"Coins", 0, [] { return GameData::Coins(); }, [](int v) { GameData::Coins(v); }},
        {"Score", 0, [] { return GameData::Score(); }, [](int v) { GameData::Score(v); }},
        {"Vibration", 1, [] { return GameData::Vibration(); },
         [](int v) { GameData::Vibration(v); }},
        {"SoundVolume", 1, [] { return GameData::SoundVolume(); },
         [](int v) { GameData::SoundVolume(v); }},
        {"RemoveAds", 0, [] { return GameData::RemoveAds(); },
         [](int v) { GameData::RemoveAds(v); }},
        {"IsRated", 0, [] { return GameData::IsRated(); }, [](int v) { GameData::IsRated(v); }},
    };
}

class GameDataTest : public test::WorldTest {};

TEST_F(GameDataTest, PropertiesReadTheirDefaultsThenWhatWasWrittenUnderTheirOwnKey) {
    for (auto& p : Properties()) {
        SCOPED_TRACE(p.key);
        EXPECT_EQ(p.get(), p.def);
    }
    // The nine properties get 100 to 108, all written before the first is read back. Two that
    // shared a key would both show the later value, and the earlier one would fail.
    int v = 100;
    for (auto& p : Properties()) p.set(v++);
    v = 100;
    for (auto& p : Properties()) {
        SCOPED_TRACE(p.key);
        // The fallback -1 is none of the written values, so a missing key cannot pass for a stored
        // one.
        EXPECT_EQ(world().settings().GetInt(p.key, -1), v);
        EXPECT_EQ(p.get(), v++);
    }
    // Nothing is cached: a write to the store is seen by the next read.
    world().settings().SetInt("Coins", -7);
    EXPECT_EQ(GameData::Coins(), -7);
}

TEST_F(GameDataTest, CountersSurviveARestartButTheCompletionFlagDoesNot) {
    GameData::LevelNo(3);
    GameData::Coins(250);
    GameData::IsLvlComplete = true;
    world().Step();  // the store is durable by the end of the frame
    Restart();
    EXPECT_EQ(GameData::LevelNo(), 3);
    EXPECT_EQ(GameData::Coins(), 250);
    EXPECT_FALSE(GameData::IsLvlComplete);
}

// The settings file's game counters hold what the game can: a value beyond
// is a damaged key (reported with its range, dropped), the rest is kept.
TEST_F(GameDataTest, CountersOutOfTheirRangeAreDroppedFromTheSettingsFile) {
    const auto file = dataDir() / "settings.json";
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // restart reads it.
    std::ofstream(file) << R"({"ints": {"Coins": -5000, "VisibleLevelId": 2147483647,
        "LevelNo": 2}})";
    // Capture has to begin before the restart, because the report is printed while the settings
    // are read.
    testing::internal::CaptureStderr();
    Restart();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(GameData::Coins(), 0);
    EXPECT_EQ(GameData::VisibleLevelId(), 0);
    EXPECT_EQ(GameData::LevelNo(), 2);
    EXPECT_NE(said.find("/ints/Coins: -5000 is out of range (from 0 to 2147483647"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("/ints/VisibleLevelId: 2147483647 is out of range (from 0 to 999999999"),
              std::string::npos)
        << said;
    EXPECT_TRUE(std::filesystem::exists(dataDir() / "settings.json.damaged"));

    // The most the game writes reads back.
    GameData::VisibleLevelId(GameData::kMaxVisibleLevelId);
    // The largest int is also the upper bound for Coins, so this shows that the bound itself is
    // accepted.
    GameData::Coins(2147483647);
    world().Step();
    Restart();
    EXPECT_EQ(GameData::VisibleLevelId(), GameData::kMaxVisibleLevelId);
    EXPECT_EQ(GameData::Coins(), 2147483647);
}

}  // namespace
}  // namespace sr
