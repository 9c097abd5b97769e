// A failed run stays failed: pickups, cash piles, math walls, gambling walls
// and the finish gate ignore a runner whose fail sequence has begun, and stay
// armed, so a revived runner meets them as if nothing had happened.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cash/run_scene.h"
#include "engine/physics/collider.h"
#include "platform/platform.h"
#include "track/gambling_wall.h"

namespace sr {
namespace {

class FailedRunTest : public test::RunTest {
public:
    GameManager& hub() { return *GameManager::Instance(); }
    using RunTest::Find;
    using RunTest::hand;
    using RunTest::player;
};

TEST_F(FailedRunTest, NothingOnTheTrackTakesAFailingRunnerAndARevivedOneMeetsItAll) {
    struct Case {
        const char* name;
        std::string object;  // placed at z 5, named "Thing"
        std::function<bool(FailedRunTest&)> reacted;
    };
    auto boxGoneOrOff = [](FailedRunTest& t) {
        auto* box = t.Find("Thing").GetComponent<BoxCollider>();
        return !box || !box->enabled();
    };
    const Case cases[] = {
        {"pickup",
         R"({"template": "templates/pickables/math_pickup.json", "name": "Thing",
             "position": [0, 0, 5], "set": {":Pickable.type": "AddCash", ":Pickable.XValue": 10}})",
         [](FailedRunTest& t) { return t.hand().totalCash != 0; }},
        {"cash pile",
         R"({"template": "templates/cash/cash_pile.json", "name": "Thing",
             "position": [0, 0, 5], "set": {":CashController.totalCash": 25}})",
         [](FailedRunTest& t) { return t.hand().totalCash != 0; }},
        {"math wall",
         R"({"template": "templates/track/math_wall.json", "name": "Thing", "position": [0, 0, 5],
             "set": {":MathWall.LeftSide": {"type": "AddCash", "XValue": 20},
                     ":MathWall.RightSide": {"type": "AddCash", "XValue": 20}}})",
         boxGoneOrOff},
        {"gambling wall",
         R"({"template": "templates/track/gambling_wall.json", "name": "Thing",
             "position": [0, 0, 7], "set": {":GamblingWall.ObjType": "coinFlip"}})",
         boxGoneOrOff},
        {"finish gate",
         R"({"template": "templates/track/finish_line.json", "name": "Thing",
             "position": [0, 0, 5]})",
         boxGoneOrOff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        LoadRun(c.object, 0);
        RunSeconds(0.5f);
        // The hand emptied on the way: the fail sequence begins at z 2.
        PlaceAt(0, 2);
        Step();
        hub().StartRoutine(player().OnFail());
        ASSERT_TRUE(player().failing());
        RunTo(0, 5.2f);  // into the thing and through the frames of the fail
        RunSeconds(1);
        EXPECT_FALSE(c.reacted(*this)) << "a failing runner set it off";
        EXPECT_EQ(hand().totalCash, 0);

        // The revive puts the runner back where it failed, facing down the
        // track; running on, it meets the thing.
        player().ResetAgain();
        EXPECT_FALSE(player().failing());
        EXPECT_NEAR(player().transform().position().z, 2, 1e-4);
        hand().totalCash = 0;  // the revive's 500 would hide what a pickup gives
        RunTo(0, 5.2f);
        RunSeconds(0.2f);
        EXPECT_TRUE(c.reacted(*this)) << "a revived runner went through it untouched";
    }
}

TEST_F(FailedRunTest, ASecondLossDuringTheSequenceFailsTheLevelOnce) {
    LoadRun("", 10);
    hand().Action(MathTypes::SubtructCash, 20);
    RunSeconds(0.5f);
    hand().Action(MathTypes::SubtructCash, 5);
    RunSeconds(3);
    EXPECT_EQ(hub().phase(), GameManager::Phase::Failed);
    int fails = 0;
    for (auto* e : Platform::Get().events().Find("gameanalytics", "progression"))
        fails += (*e)["status"] == "Fail";
    EXPECT_EQ(fails, 1);
}

}  // namespace
}  // namespace sr
