// Upgrades bought on the menu change play, in the real game scene: the same
// player with every upgrade at level 1 and at level 5 (each in a data folder
// of its own) carries a bigger payout off level 1, walks the store faster,
// fills bags at the supplier sooner and takes more from each customer, by
// what the cards say.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/input_service.h"
#include "engine/input/joystick.h"
#include "engine/physics/collider.h"
#include "engine/ui/text.h"
#include "flows/good_player.h"
#include "game/data/level_properties.h"
#include "store/bag_in_hand.h"
#include "store/store_fixture.h"
#include "store/upgrading.h"
#include "track/finish_line.h"

namespace sr::test {
namespace {

void SetUpgrades(int level) {
    for (const char* name : {"Speed", "Income", "Style"})
        Settings::SetInt(std::string("Upgrade") + name, level);
}

// Plays level 1 as the good player.
class GoodRun : public GoodPlayerTest {
public:
    int carried = 0;                    // in hand on the last frame before the finish gate
    Ref<Text> figure;                   // the figure over the stack
    std::function<void()> afterFinish;  // each frame from the gate on
    // The payout carried into the stairs ride.
    int PlayLevelOne() {
        StartLevel(0);
        Collider& gate = *hub()
                              .CurrentLevel()
                              ->gameObject()
                              .GetComponentInChildren<FinishLine>()
                              ->GetComponent<Collider>();
        for (int frame = 0; frame < 60 * 120 && hub().phase() == GameManager::Phase::Running;
             ++frame) {
            if (gate.enabled()) {
                carried = hand().totalCash;
                figure = hand().cashTxt;
            }
            Steer();
            Step();
            if (!gate.enabled() && afterFinish) afterFinish();
        }
        Up();
        EXPECT_EQ(hub().phase(), GameManager::Phase::Complete);
        return hub().TempTotalCash;
    }
};

// Each level in a data folder of its own, as two players would have them.
class UpgradedRunTest : public GoodRun, public ::testing::WithParamInterface<int> {};

TEST_P(UpgradedRunTest, IncomeRaisesLevelOnesPayoutByWhatItsCardSays) {
    const int level = GetParam();
    SetUpgrades(level);
    const int paid = PlayLevelOne();
    ASSERT_GT(carried, 0);
    // The same run either way; level 5's card says +40 %, paid at the gate.
    if (level == 1)
        EXPECT_EQ(paid, carried);
    else
        EXPECT_EQ(paid, FinishLine::WithPayoutBonus(carried, 40)) << "carried " << carried;
    RecordProperty("payout", std::to_string(paid));
    EXPECT_EQ(Find("Canvas/Upgrading/Income/Effect").GetComponent<Text>()->text,
              level == 1 ? "next +10 % payout" : "+40 \xE2\x86\x92 +50 % payout");
}

// The upgrade shows at the finish: the stack's figure stays over it and
// counts up to the new total while "+40 %" comes up, then goes; with no
// bonus it goes at the gate, as the ending starts.
TEST_P(UpgradedRunTest, TheStacksFigureCountsUpToThePayoutBeforeItGoes) {
    const int level = GetParam();
    SetUpgrades(level);
    std::vector<std::pair<bool, std::string>> frames;  // (shown, text) from the gate on
    afterFinish = [&] {
        frames.emplace_back(figure->transform().parent()->gameObject().activeInHierarchy(),
                            figure->text);
    };
    const int paid = PlayLevelOne();
    ASSERT_GT(frames.size(), 120u);
    if (level == 1) {
        EXPECT_FALSE(frames[0].first) << "no bonus: the figure goes with the ending";
        return;
    }
    const std::string before = "$" + std::to_string(carried), after = "$" + std::to_string(paid);
    // Shown the first second, from the carried cash up to the payout, never past it.
    int lastShown = -1;
    for (int i = 0; i < int(frames.size()); ++i)
        if (frames[size_t(i)].first) lastShown = i;
    EXPECT_GE(lastShown, 50) << "the new total is on screen for about a second";
    EXPECT_LE(lastShown, 90);
    EXPECT_EQ(frames[0].second, before) << "counting starts at what was carried";
    EXPECT_EQ(frames[size_t(lastShown)].second, after);
    int shownValue = carried;
    for (int i = 0; i <= lastShown; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_TRUE(frames[size_t(i)].first);
        const int v = std::stoi(frames[size_t(i)].second.substr(1));
        EXPECT_GE(v, shownValue);
        EXPECT_LE(v, paid);
        shownValue = v;
    }
}

INSTANTIATE_TEST_SUITE_P(UpgradeLevels, UpgradedRunTest, ::testing::Values(1, 5),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

class UpgradedStoreTest : public StoreTest {
protected:
    // Holds the stick straight up at full deflection for `seconds`; how far
    // the player walked on the floor.
    float WalkUp(float seconds) {
        Joystick& stick = *Find("Canvas/IdleGameScreen/Joystick").GetComponent<Joystick>();
        InputService& input = world().Service<InputService>();
        const Vec2 c = stick.RestCenter();
        input.PointerDown(c.x, c.y);
        Step(3);
        const Vec3 from = player().transform().position();
        for (int f = 0; f < int(seconds * 60); ++f) {
            input.PointerMove(c.x, c.y + stick.FullDeflection());
            Step();
        }
        const Vec3 to = player().transform().position();
        input.PointerUp(c.x, c.y);
        Step(2);
        return glm::length(Vec3(to.x - from.x, 0, to.z - from.z));
    }
    // Seconds the supplier takes for the first bag, the player standing in it.
    float FirstBagSeconds() {
        GameObject& supplier = Find("IdleGame/Store/Supplier");
        const Vec3 p = supplier.transform().position();
        player().transform().SetPosition({p.x, player().transform().position().y, p.z});
        const double start = world().clock().time;
        EXPECT_TRUE(world().RunUntil([] { return BagInHand::OfPlayer()->BagCount >= 1; }, 60 * 20));
        return float(world().clock().time - start);
    }
    // What the first customer paid at the counter.
    int FirstPayment() {
        const int before = counter().data.MoneyOnTable;
        EXPECT_TRUE(
            world().RunUntil([&] { return counter().data.MoneyOnTable > before; }, 60 * 120));
        return counter().data.MoneyOnTable - before;
    }
    struct Visit {
        float walked, bag;
        int paid;
    };
    Visit Measure(int level) {
        SetUpgrades(level);
        EnterStore();
        Visit p{};
        p.walked = WalkUp(1.0f);
        p.paid = FirstPayment();
        p.bag = FirstBagSeconds();
        return p;
    }
};

TEST_F(UpgradedStoreTest, LevelFiveWalksFasterFillsSoonerAndEachCustomerPaysMore) {
    const Visit base = Measure(1);
    EXPECT_EQ(base.paid, 20) << "level 1 keeps the store's own figure";
    Restart();
    const Visit up = Measure(5);
    // Cards at level 5: +40 % walk speed (the supplier's refill too), +20 coins a customer.
    EXPECT_NEAR(up.walked / base.walked, 1.4f, 0.05f)
        << "walked " << base.walked << " then " << up.walked;
    EXPECT_NEAR(base.bag / up.bag, 1.4f, 0.08f) << "bag " << base.bag << " s then " << up.bag;
    EXPECT_EQ(up.paid, 40);
}

}  // namespace
}  // namespace sr::test
