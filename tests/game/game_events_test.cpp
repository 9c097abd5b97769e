// Game events: a feature tells what happened; whoever subscribed hears it,
// in order, for as long as the subscribing component lives.

#include "game/data/game_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/world_fixture.h"

namespace sr {
namespace {

// Checks how events travel from Publish to the handlers subscribed for that event type. Each
// subscription is tied to a component that owns it, and Publish returns how many handlers it
// reached, which the tests compare with what the handlers recorded. Subscriptions belong to a
// world, so a second world starts with none.
class GameEventsTest : public test::WorldTest {};

TEST_F(GameEventsTest, SubscribersHearInOrderUntilTheirOwnerIsDestroyed) {
    GameObject& flow = world().CreateObject("Flow");
    GameObject& screen = world().CreateObject("Screen");
    auto& flowOwner = flow.AddComponent<Behaviour>();
    auto& screenOwner = screen.AddComponent<Behaviour>();
    std::vector<std::string> heard;
    GameEvents::Subscribe<PayoutCarried>(flowOwner, [&](const PayoutCarried& p) {
        heard.push_back("flow " + std::to_string(p.amount));
    });
    GameEvents::Subscribe<PayoutCarried>(screenOwner, [&](const PayoutCarried& p) {
        heard.push_back("screen " + std::to_string(p.amount));
    });
    // Another type of event goes to its own subscribers only.
    GameEvents::Subscribe<EndingOver>(screenOwner,
                                      [&](const EndingOver&) { heard.push_back("over"); });

    // Two, not three: the EndingOver handler is not counted. The order in heard is the order of
    // subscribing.
    EXPECT_EQ(GameEvents::Publish(PayoutCarried{25, false}), 2u);
    EXPECT_EQ(heard, (std::vector<std::string>{"flow 25", "screen 25"}));

    heard.clear();
    // Takes the owning component away at once, without waiting for a frame, so the very next event
    // reaches only the screen.
    DestroyImmediate(&flow);
    EXPECT_EQ(GameEvents::Publish(PayoutCarried{7, true}), 1u);
    EXPECT_EQ(GameEvents::Publish(EndingOver{}), 1u);
    EXPECT_EQ(heard, (std::vector<std::string>{"screen 7", "over"}));
}

TEST_F(GameEventsTest, AHandlerThatSubscribesAnotherLeavesItForTheNextEvent) {
    auto& owner = world().CreateObject("Owner").AddComponent<Behaviour>();
    int first = 0, late = 0;
    GameEvents::Subscribe<SteeringOver>(owner, [&](const SteeringOver&) {
        // Only the first event adds the second handler; without this guard each event would add
        // one more.
        if (first++ == 0)
            GameEvents::Subscribe<SteeringOver>(owner, [&](const SteeringOver&) { ++late; });
    });
    // The handler added during this call is neither run nor counted; the second event reaches
    // both.
    EXPECT_EQ(GameEvents::Publish(SteeringOver{}), 1u);
    EXPECT_EQ(late, 0);
    EXPECT_EQ(GameEvents::Publish(SteeringOver{}), 2u);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(late, 1);
}

TEST_F(GameEventsTest, AnEventNobodyListensToGoesNowhere) {
    EXPECT_EQ(GameEvents::Publish(FinishCrossed{}), 0u);
    auto& owner = world().CreateObject("Owner").AddComponent<Behaviour>();
    int heard = 0;
    GameEvents::Subscribe<FinishCrossed>(owner, [&](const FinishCrossed&) { ++heard; });
    // A world of its own has no subscribers of the first one.
    {
        // Declared before the world so that the directory outlives it.
        test::TempDir dir;
        WorldOptions o;
        o.dataDir = dir.path();
        World other(o);
        // While the second world exists, Publish goes to it and finds nobody. Once the block ends,
        // the first world's handler is reached again.
        EXPECT_EQ(GameEvents::Publish(FinishCrossed{}), 0u);
    }
    EXPECT_EQ(GameEvents::Publish(FinishCrossed{}), 1u);
    EXPECT_EQ(heard, 1);
}

}  // namespace
}  // namespace sr
