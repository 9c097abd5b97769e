// Every level of the game, played by a scripted player who takes the better
// side of each math wall and splits each bet evenly: each one ends on the
// complete screen with cash carried across the finish.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/collider.h"
#include "game/game_data.h"
#include "game/game_scene.h"
#include "track/gambling_wall.h"
#include "track/math_wall.h"
#include "track/slide_on_money.h"

namespace sr::test {
namespace {

long long Apply(MathTypes type, long long value, long long cash) {
    switch (type) {
        case MathTypes::AddCash:
            return cash + value;
        case MathTypes::SubtructCash:
            return cash - value;
        case MathTypes::MultiplayCash:
            return cash * value;
        case MathTypes::DivideCash:
            return value ? cash / value : cash;
    }
    return cash;
}

class EveryLevelTest : public GameSceneTest, public ::testing::WithParamInterface<int> {
protected:
    // The finger's offset from where it went down, as a fraction of the screen width.
    void Steer(float h) { MoveTo(0.5f + std::clamp(h, -0.3f, 0.3f)); }

    // The next math wall the runner has not gone through yet, or null.
    MathWall* NextWall(float z) {
        MathWall* best = nullptr;
        for (MathWall* w : world().FindObjectsOfType<MathWall>()) {
            auto* c = w->GetComponent<BoxCollider>();
            if (!c || !c->enabled() || IsDestroyPending(*c)) continue;
            float wz = w->transform().position().z;
            if (wz < z - 0.3f) continue;
            if (!best || wz < best->transform().position().z) best = w;
        }
        return best;
    }
};

TEST_P(EveryLevelTest, APlayerWhoPicksWellFinishesWithCash) {
    const int index = GetParam();
    GameData::LevelNo(index);
    GameData::VisibleLevelId(index);
    GameData::IsRated(1);
    Play();
    Tap();
    Down(0.5f);
    double betStart = -1;
    float betLength = 0;
    int finishCash = -1;
    for (int frame = 0; frame < 60 * 120; ++frame) {
        if (hub().phase() == GameManager::Phase::Complete) break;
        ASSERT_NE(hub().phase(), GameManager::Phase::Failed)
            << "failed at z = " << player().transform().position().z;
        const Vec3 pos = player().transform().position();
        if (finishCash < 0 && hub().Ending1 && hub().Ending1->canWork)
            finishCash = hub().TempTotalCash;
        if (player().CanAim) {
            // Betting: face right for the first half of the drain, then left.
            const double now = world().clock().time;
            if (betStart < 0) {
                betStart = now;
                betLength = std::min(5.0f, float(hand().totalCash) / 30.0f);
            }
            Steer(now - betStart < betLength / 2 ? 0.05f : -0.08f);
        } else {
            betStart = -1;
            float target = 0;
            if (MathWall* w = NextWall(pos.z)) {
                const long long cash = hand().totalCash;
                const long long left = Apply(w->LeftSide.type, w->LeftSide.XValue, cash);
                const long long right = Apply(w->RightSide.type, w->RightSide.XValue, cash);
                target = left > right ? -1.0f : 1.0f;
            }
            Steer((target - pos.x) * 0.06f);
        }
        Step();
    }
    ASSERT_EQ(hub().phase(), GameManager::Phase::Complete) << "the level did not end in time";
    EXPECT_GT(hub().TempTotalCash, 0);
    EXPECT_LT(hub().TempTotalCash, 100000) << "a payout that large means nothing";
    const float seconds = float(world().clock().time);
    RecordProperty("seconds", std::to_string(seconds));
    RecordProperty("payout", std::to_string(hub().TempTotalCash));
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevelTest, ::testing::Range(0, 12),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param + 1);
                         });

}  // namespace
}  // namespace sr::test
