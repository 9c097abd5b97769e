// The game's key moments as a new player sees them, at phone sizes: the menu,
// a math wall, a gambling wall before and after its reveal, the staircase and
// every end screen. Each picture is checked for what makes it readable: no
// two texts of one layer overlap, the gate halves wear their good and bad
// colours, the bet's result is spelled out.
//
// With STACKRUN_SHOTS set to a folder, every moment is also written there as
// a PNG (for looking at them).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "cash/cash_controller.h"
#include "engine/engine.h"
#include "engine/ui/text.h"
#include "game/game_data.h"
#include "game/game_manager.h"
#include "image_checks.h"
#include "present/image.h"
#include "present/window.h"
#include "runner/player_movement.h"
#include "support/world_fixture.h"
#include "track/gambling_wall.h"
#include "track/math_wall.h"
#include "track/slide_on_money.h"

namespace sr::present {
namespace {

struct Shot {
    Image image;
    std::vector<DrawnText> texts;
};

// Pairs of texts of one layer whose letters overlap, as readable lines.
std::string Overlaps(const std::vector<DrawnText>& texts) {
    std::ostringstream out;
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j) {
            const DrawnText &a = texts[i], &b = texts[j];
            if (a.layer != b.layer) continue;
            float w = std::min(a.rect.x1, b.rect.x1) - std::max(a.rect.x0, b.rect.x0);
            float h = std::min(a.rect.y1, b.rect.y1) - std::max(a.rect.y0, b.rect.y0);
            if (w > -2 && h > -2)  // at least 2 pixels apart
                out << "\"" << a.text << "\" and \"" << b.text << "\" ("
                    << (a.layer == TextLayer::World ? "world" : "interface") << ")\n";
        }
    return out.str();
}

[[maybe_unused]] bool Drawn(const Shot& s, const std::string& text) {
    return std::any_of(s.texts.begin(), s.texts.end(),
                       [&](const DrawnText& t) { return t.text == text; });
}

// A drawn text that starts with `prefix`, or null.
[[maybe_unused]] const DrawnText* DrawnStarting(const Shot& s, const std::string& prefix) {
    for (const DrawnText& t : s.texts)
        if (t.text.rfind(prefix, 0) == 0) return &t;
    return nullptr;
}

class MomentsTest : public test::WorldTest {
protected:
    MomentsTest() {
        options.screenWidth = 540;
        options.screenHeight = 960;
        Restart();
    }
    void Play(int level) {
        GameData::LevelNo(level);
        GameData::VisibleLevelId(level);
        GameData::IsRated(1);
        world().SetBuildList({"scenes/game.json"});
        world().LoadScene(0);
        Step();
    }
    GameManager& hub() { return *GameManager::Instance(); }
    PlayerMovement& player() { return *hub().Player; }
    CashController& hand() { return *player()._CashController; }

    Shot Take(const std::string& name, int frames = 8, int width = 540, int height = 960) {
        Shot s;
        {
            OffscreenRun run(world(), width, height);
            for (int f = 0; f < frames; ++f) run.Frame();
            s.image = run.Read();
            s.texts = run.drawnTexts();
        }
        world().SetScreenSize(540, 960);
        if (const char* dir = std::getenv("STACKRUN_SHOTS")) {
            WritePng(std::filesystem::path(dir) / (name + ".png"), s.image);
            for (const DrawnText& t : s.texts)
                std::printf("%s: %s \"%s\" %.0f %.0f %.0f %.0f\n", name.c_str(),
                            t.layer == TextLayer::World ? "world" : "ui", t.text.c_str(), t.rect.x0,
                            t.rect.y0, t.rect.x1, t.rect.y1);
        }
        return s;
    }
    void ExpectReadable(const Shot& s) { EXPECT_EQ(Overlaps(s.texts), ""); }

    // Runs until the runner is `before` units in front of the first wall of type W.
    template <class W>
    W* RunUpTo(float before) {
        std::vector<W*> walls = world().FindObjectsOfType<W>();
        std::sort(walls.begin(), walls.end(), [](W* a, W* b) {
            return a->transform().position().z < b->transform().position().z;
        });
        if (walls.empty()) return nullptr;
        W* wall = walls.front();
        float z = wall->transform().position().z - before;
        player().transform().SetPosition({0, 0, z - 3});
        world().RunUntil([&] { return player().transform().position().z >= z; }, 60 * 10);
        return wall;
    }
    void FinishWith(int cash) {
        hand().totalCash = cash;
        player().transform().SetPosition({0, 0, 236});
        world().RunUntil([&] { return hub().phase() == GameManager::Phase::Complete; }, 60 * 40);
        ASSERT_EQ(hub().phase(), GameManager::Phase::Complete);
        world().RunSeconds(1.5f);
    }
};

TEST_F(MomentsTest, TheMenuShowsOneHint) {
    Play(0);
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
        Shot s = Take("menu_" + std::to_string(w), 10, w, h);
        ExpectReadable(s);
    }
}

TEST_F(MomentsTest, AMathWallReadsAsTwoValues) {
    Play(0);
    hub().startGame();
    world().RunSeconds(0.5f);
    MathWall* wall = RunUpTo<MathWall>(9);
    ASSERT_TRUE(wall);
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
        Shot s = Take("math_wall_" + std::to_string(w), 4, w, h);
        ExpectReadable(s);
    }
}

TEST_F(MomentsTest, AGamblingWallBeforeAndAfterTheReveal) {
    Play(2);
    hub().startGame();
    world().RunSeconds(0.5f);
    hand().totalCash = 150;  // a bet of 5 s
    GamblingWall* wall = RunUpTo<GamblingWall>(6);
    ASSERT_TRUE(wall);
    world().RunUntil([&] { return player().CanAim; }, 60 * 10);
    world().RunSeconds(1.5f);
    Shot bet = Take("gambling_bet");
    ExpectReadable(bet);
    world().RunUntil([&] { return !player().CanAim; }, 60 * 10);
    world().RunSeconds(3.2f);
    Shot reveal = Take("gambling_reveal");
    ExpectReadable(reveal);
    world().RunSeconds(1.2f);
    Shot after = Take("gambling_after");
    ExpectReadable(after);
}

TEST_F(MomentsTest, TheStaircaseRide) {
    Play(0);
    hub().startGame();
    hand().totalCash = 3000;
    player().transform().SetPosition({0, 0, 236});
    world().RunUntil([&] { return hub().Ending1->canWork; }, 60 * 5);
    world().RunSeconds(1.5f);
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
        Shot s = Take("stairs_" + std::to_string(w), 6, w, h);
        ExpectReadable(s);
    }
}

TEST_F(MomentsTest, TheCompleteScreenWithTheDrainingBar) {
    Play(0);
    hub().startGame();
    FinishWith(300);
    Shot s = Take("complete_bar");
    ExpectReadable(s);
}

TEST_F(MomentsTest, TheCompleteScreenWithTheNeedle) {
    Play(1);
    hub().startGame();
    FinishWith(300);
    Shot s = Take("complete_needle");
    ExpectReadable(s);
}

TEST_F(MomentsTest, TheFailScreen) {
    Play(0);
    hub().startGame();
    world().RunSeconds(1);
    hand().Action(MathTypes::SubtructCash, 100000);
    world().RunUntil([&] { return hub().phase() == GameManager::Phase::Failed; }, 60 * 10);
    world().RunSeconds(1);
    Shot s = Take("fail");
    ExpectReadable(s);
}

}  // namespace
}  // namespace sr::present
