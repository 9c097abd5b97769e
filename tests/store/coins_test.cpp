// Flying coins: batches from a generator and the flight of each coin, on a
// small interface with a coin counter and a camera looking at a world box.

#include "store/coins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/engine.h"
#include "engine/ui/ui.h"
#include "support/world_fixture.h"

namespace sr {
namespace {

// Drives a generator and its coins through simulated time on a scene rebuilt from JSON, checking
// spawn count, path and removal at moments between two expected events. Load() writes the coin
// template to disk, then builds a scene whose generator names that file. The constructor does this
// once with a straight curve and a target on the interface; tests needing another curve or a world
// target call Restart() and Load() again. A test then sets the generator's fields, calls
// Generate(), and steps the world while reading the generator's children.
class CoinsTest : public test::WorldTest {
protected:
    CoinsTest() { Load("[[0, 0], [1, 1]]", false); }

    // A coin flying for 0.5 s (speed 2) after a 0.2 s wait along `curve`.
    void Load(const std::string& curve, bool world) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement. It has to be complete before the scene below loads it as the coin's template.
        std::ofstream(dataDir() / "coin.json")
            << R"({"object": {"name": "Coin", "components": [
            {"type": "RectTransform", "sizeDelta": [50, 50]}, {"type": "Image", "sprite": "coin"},
            {"type": "MoveCoins", "speed": 2, "Delay": 0.2, "IsWordPosition": )"
            << (world ? "true" : "false") << R"(, "behavior": )" << curve << "}]}}";
        std::string coin = (dataDir() / "coin.json").string();
        LoadSceneJson(R"({"objects": [
          {"name": "Cam", "tag": "MainCamera", "position": [0, 0, 0], "components": [{"type": "Camera"}]},
          {"name": "Box", "position": [2, 1, 10]},
          {"name": "Canvas", "components": [
             {"type": "Canvas", "referenceResolution": [1080, 1920]}, {"type": "RectTransform"}],
           "children": [
             {"name": "Counter", "components": [{"type": "RectTransform",
                "anchorMin": [0, 1], "anchorMax": [0, 1], "anchoredPosition": [100, -100]}]},
             {"name": "Gen", "components": [{"type": "RectTransform"},
                {"type": "CoinsGenerator", "endingPosition": "Canvas/Counter", "coin": {"template": ")" +
                      coin + R"("},
                 "InitDelay": 0.5, "randomDifference": 5, "waitInGenerate": 0.125,
                 "totalNumOfCoins": 4}]}]}]})");
    }

    CoinsGenerator& gen() { return *Find("Canvas/Gen").GetComponent<CoinsGenerator>(); }
    // Counts the generator's children, which works because the scene gives Gen none of its own.
    // Another child in the JSON above would shift both this count and the indices of coin().
    int coins() { return Find("Canvas/Gen").transform().childCount(); }
    Transform& coin(int i) { return Find("Canvas/Gen").transform().GetChild(i); }
    Vec3 counter() { return Find("Canvas/Counter").transform().position(); }
};

TEST_F(CoinsTest, ABatchSpawnsItsCoinsOneByOneAroundTheGenerator) {
    // A null target leaves the coins with the generator's own endingPosition, and -1 keeps the
    // count from content.
    gen().Generate(nullptr, -1);
    RunSeconds(0.6f);
    EXPECT_EQ(coins(), 0) << "InitDelay 0.5 + 0.125 before the first coin";
    RunSeconds(0.05f);
    EXPECT_EQ(coins(), 1);
    RunSeconds(0.4f);
    ASSERT_EQ(coins(), 4);
    // Spawns fall at 0.625, 0.75, 0.875 and 1.0 s. The clock now goes from 1.05 to 1.55 s, long
    // enough for four more coins, while the first one lives until about 1.925 s. An unchanged
    // count therefore can't hide a death balanced by a spawn.
    RunSeconds(0.5f);
    EXPECT_EQ(coins(), 4) << "the batch is over";
    EXPECT_EQ(gen().tempCoins.get(), &coin(3).gameObject());
    for (int i = 0; i < 4; ++i) {
        MoveCoins* m = coin(i).GetComponent<MoveCoins>();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->target.get(), &Find("Canvas/Counter").transform());
        EXPECT_TRUE(coin(i).gameObject().activeInHierarchy());
    }
    // Each coin lives 0.1 + 0.2 + 0.5 + 0.5 s; the last one spawned at 1.0 s.
    RunSeconds(1.5f);
    EXPECT_EQ(coins(), 0) << "every coin has destroyed itself";
}

TEST_F(CoinsTest, CountsAreKeptUntilAGenerateGivesANewOne) {
    struct Case {
        int given;
        int spawned;
    };
    // 4 from content; -1 keeps the last count given, 0 spawns nothing.
    for (Case c : {Case{-1, 4}, Case{2, 2}, Case{-1, 2}, Case{0, 0}, Case{-1, 0}, Case{3, 3}}) {
        SCOPED_TRACE(c.given);
        gen().Generate(&Find("Canvas/Counter").transform(), c.given);
        // With four coins the last spawns at 1.0 s, before any has died. The 2 s that follow
        // outlast its 1.3 s life, so the next case starts from an empty generator.
        RunSeconds(1.2f);
        EXPECT_EQ(coins(), c.spawned);
        RunSeconds(2);
        ASSERT_EQ(coins(), 0);
    }
}

TEST_F(CoinsTest, CoinsSpawnScatteredAndTakeTheBatchTarget) {
    Find("Canvas/Gen").transform().SetLocalScale({1, 1, 1});
    gen().randomDifference = 40;
    gen().totalNumOfCoins = 30;
    gen().waitInGenerate = 0;
    gen().Generate(&Find("Box").transform(), -1);
    // One coin a frame after the InitDelay: look at each as it appears.
    std::vector<Vec3> spawned;
    GameObject* last = nullptr;
    // At 60 steps a second, 90 frames are 1.5 s: about 30 for InitDelay, 30 for the coins, and
    // some to spare. The first coin would die near 1.8 s, so no coin disappears during the loop.
    for (int frame = 0; frame < 90; ++frame) {
        Step();
        GameObject* now = gen().tempCoins.get();
        // tempCoins is the newest coin: null before the first spawn, and unchanged on a frame that
        // adds none. Two coins in one frame would be recorded as one and fail the size check
        // below.
        if (!now || now == last) continue;
        last = now;
        spawned.push_back(now->transform().localPosition());
        EXPECT_EQ(now->GetComponent<MoveCoins>()->target.get(), &Find("Box").transform());
    }
    ASSERT_EQ(spawned.size(), 30u);
    bool spread = false;
    for (Vec3 p : spawned) {
        EXPECT_LE(std::abs(p.x), 40.001f);
        EXPECT_LE(std::abs(p.y), 40.001f);
        EXPECT_EQ(p.z, 0);
        // The limit of 10 lies above the 5 set in content, so a generator ignoring the new
        // randomDifference of 40 would not pass.
        if (std::abs(p.x) > 10 || std::abs(p.y) > 10) spread = true;
    }
    EXPECT_TRUE(spread);
}

TEST_F(CoinsTest, ACoinFliesToTheCounterAlongItsCurve) {
    struct Case {
        const char* curve;
        float furthest;  // fraction of the way at the flight's furthest point
    };
    for (Case c : {Case{"[[0, 0], [1, 1]]", 1}, Case{"[[0, 0], [0.5, 1.5], [1, 1]]", 1.5f}}) {
        SCOPED_TRACE(c.curve);
        // The constructor has already loaded a scene, and the previous case left its own, so each
        // curve starts over.
        Restart();
        Load(c.curve, false);
        gen().totalNumOfCoins = 1;
        gen().Generate(nullptr, -1);
        // The single coin appears at 0.625 s, so it is caught here about 0.035 s old, before it
        // moves.
        RunSeconds(0.66f);
        ASSERT_EQ(coins(), 1);
        Transform& t = coin(0);
        const Vec3 start = t.position();
        const Vec3 goal = counter();
        const float way = glm::length(Vec2(goal - start));
        // Pop-in 0.1 s, then the 0.2 s wait: still at the start.
        RunSeconds(0.25f);
        EXPECT_LT(glm::length(Vec2(t.position() - start)), 1e-3f);
        EXPECT_NEAR(t.localScale().x, 1, 1e-4f) << "popped in";
        float furthest = 0;
        for (int i = 0; i < 40; ++i) {
            Step();
            Vec2 along = Vec2(t.position() - start);
            // Projects the distance covered onto the straight way and divides by its length: with
            // a way of 200, being 300 along it gives 1.5. The maximum is kept because the second
            // curve overshoots at half time and then comes back to 1.
            furthest = std::max(furthest, glm::dot(along, Vec2(goal - start)) / (way * way));
        }
        EXPECT_NEAR(furthest, c.furthest, 0.03f);
        EXPECT_LT(glm::length(Vec2(t.position() - goal)), 1) << "lands on the counter";
        EXPECT_LT(t.localScale().x, 1) << "shrinking";
        // The 40 steps ended near 1.58 s, inside the shrink that runs from 1.425 to 1.925 s. This
        // wait passes its end, after which the coin is destroyed and `t` must not be read.
        RunSeconds(0.6f);
        EXPECT_EQ(coins(), 0);
    }
}

TEST_F(CoinsTest, ACoinForAWorldTargetFliesToItsScreenPoint) {
    Restart();
    Load("[[0, 0], [1, 1]]", true);
    gen().totalNumOfCoins = 1;
    gen().Generate(&Find("Box").transform(), -1);
    // Spawn, then pop-in and wait, then the flight with 0.05 s extra: at 1.51 s the coin has
    // landed but is still shrinking, leaving time to move the box under it.
    RunSeconds(0.66f + 0.3f + 0.55f);
    ASSERT_EQ(coins(), 1);
    Transform& t = coin(0);
    const Vec3 z = t.position();
    Vec3 screen = Camera::main()->WorldToScreenPoint(Find("Box").transform().position());
    EXPECT_NEAR(t.position().x, screen.x, 1);
    EXPECT_NEAR(t.position().y, screen.y, 1);
    // While it shrinks it sticks to the target's screen point.
    Find("Box").transform().SetPosition({-2, -1, 10});
    Step(3);
    screen = Camera::main()->WorldToScreenPoint(Find("Box").transform().position());
    EXPECT_NEAR(t.position().x, screen.x, 1);
    EXPECT_NEAR(t.position().y, screen.y, 1);
    EXPECT_EQ(t.position().z, z.z) << "the coin keeps its own depth";
}

TEST_F(CoinsTest, ADeactivatedCoinIsGone) {
    gen().totalNumOfCoins = 2;
    gen().Generate(nullptr, -1);
    RunSeconds(0.8f);
    ASSERT_EQ(coins(), 2);
    // Both coins exist by 0.8 s, having spawned at 0.625 and 0.75 s. Switching off one must remove
    // it without touching the other.
    coin(0).gameObject().SetActive(false);
    Step();
    EXPECT_EQ(coins(), 1);
    Find("Canvas/Gen").SetActive(false);  // also stops the generator's batches
    Step();
    // The remaining coin was inactive only through its parent. Switching the parent back on shows
    // that it was removed, not merely hidden.
    Find("Canvas/Gen").SetActive(true);
    Step();
    EXPECT_EQ(coins(), 0);
}

TEST_F(CoinsTest, CoinContentMistakesAreNamed) {
    std::string e = LoadError(R"({"objects": [{"name": "Gen", "components": [
        {"type": "CoinsGenerator", "totalNumOfCoins": 3}]}]})");
    // The message must carry the JSON path of the faulty field, so that a content author can find
    // it.
    EXPECT_NE(e.find("/objects/0/components/0/coin"), std::string::npos) << e;
    EXPECT_NE(e.find("coin template"), std::string::npos) << e;

    e = LoadError(R"({"objects": [{"name": "Gen", "components": [
        {"type": "CoinsGenerator", "coin": "Plain"}]}, {"name": "Plain"}]})");
    EXPECT_NE(e.find("has no MoveCoins"), std::string::npos) << e;

    // A flight lasts 1 / speed seconds (speed 2 gives 0.5 s), so a speed of 0 has no finite
    // duration and is refused at load.
    e = LoadError(R"({"objects": [{"name": "Coin", "components": [
        {"type": "MoveCoins", "speed": 0}]}]})");
    EXPECT_NE(e.find("/objects/0/components/0/speed"), std::string::npos) << e;
    EXPECT_NE(e.find("above 0"), std::string::npos) << e;
}

}  // namespace
}  // namespace sr
