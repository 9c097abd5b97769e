// A lost run and its revive, on every shipped level with a loss at each wall:
// the runner stops where it lost, on the track, and stays there through the
// fail screen; the revive puts it back on the track facing down it, and the
// run goes on to the finish.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "flows/good_player.h"
#include "game/data/game_data.h"
#include "game/data/level_properties.h"
#include "track/gambling_wall.h"
#include "track/slide_on_money.h"
#include "ui/end_screens.h"

namespace sr::test {
namespace {

bool Bad(MathTypes t) {
    return t == MathTypes::SubtructCash || t == MathTypes::DivideCash;
}

class LossTest : public GoodPlayerTest {
protected:
    // The walls of the level on show, nearest first: (z, path).
    std::vector<std::pair<float, std::string>> Walls() {
        std::vector<std::pair<float, std::string>> out;
        for (MathWall* w : world().FindObjectsOfType<MathWall>())
            out.emplace_back(w->transform().position().z, w->gameObject().Path());
        for (GamblingWall* w : world().FindObjectsOfType<GamblingWall>())
            out.emplace_back(w->transform().position().z, w->gameObject().Path());
        std::sort(out.begin(), out.end());
        return out;
    }

    // Plays well up to the wall at `path`, then loses there: a hand of 1
    // into a subtraction or division where the wall has one, else a hand
    // that the side leaves at nothing (0 into a multiplier, minus the amount
    // into an addition); no money at all into a bet.
    void LoseAt(const std::string& path) {
        GameObject& wall = Find(path);
        MathWall* math = wall.GetComponent<MathWall>();
        const float wallZ = wall.transform().position().z;
        float lossX = 0;
        int lossCash = 0;
        if (math) {
            const bool left = Bad(math->LeftSide.type) || !Bad(math->RightSide.type);
            const WallSides& side = left ? math->LeftSide : math->RightSide;
            lossX = left ? -1.0f : 1.0f;
            lossCash = Bad(side.type)                          ? 1
                       : side.type == MathTypes::MultiplayCash ? 0
                                                               : -side.XValue;
        }
        for (int frame = 0; frame < 60 * 90 && !player().failing(); ++frame) {
            ASSERT_EQ(hub().phase(), GameManager::Phase::Running) << "ended before the wall";
            const float z = player().transform().position().z;
            if (math) {
                if (z > wallZ - 8) {
                    SteerTo(lossX);
                    if (z > wallZ - 1.2f) hand().totalCash = lossCash;
                } else {
                    Steer();
                }
            } else {
                Steer();
                if (z > wallZ - 4.6f && !player().CanAim) hand().totalCash = 0;
            }
            Step();
        }
        ASSERT_TRUE(player().failing()) << "no loss at the wall";
    }

    // The runner stands on the track, within the path area.
    void ExpectOnTrack(const char* when) {
        const Vec3 p = player().transform().position();
        EXPECT_LE(std::fabs(p.x), player().RampWidth + 1e-3f) << when;
        EXPECT_GT(p.y, -0.3f) << when << ": below the track";
        EXPECT_LT(p.y, 0.5f) << when << ": above the track";
    }
};

class ReviveTest : public LossTest, public ::testing::WithParamInterface<int> {};

TEST_P(ReviveTest, ALossAtAnyWallStopsOnTheTrackAndTheRevivedRunFinishes) {
    const int level = GetParam();
    StartLevel(level);
    const auto walls = Walls();
    ASSERT_FALSE(walls.empty());
    for (size_t k = 0; k < walls.size(); ++k) {
        SCOPED_TRACE(walls[k].second);
        if (k > 0) {
            Restart();
            StartLevel(level);
        }
        LoseAt(walls[k].second);
        if (HasFatalFailure()) return;
        const Vec3 lost = player().transform().position();

        // The fail sequence and the fail screen: the runner stays where it lost.
        for (int frame = 0; frame < 60 * 6; ++frame) {
            Step();
            if (hub().phase() == GameManager::Phase::Failed && frame > 60 * 4) break;
        }
        ASSERT_EQ(hub().phase(), GameManager::Phase::Failed);
        ExpectOnTrack("on the fail screen");
        EXPECT_LT(math::Distance(player().transform().position(), lost), 0.2f)
            << "the runner moved on after the loss";

        // The revive, as the fail screen's video pays it; the finger lifted
        // to press the button and goes down again to steer.
        Up();
        Find("Canvas/LevelFail").GetComponent<FailScreen>()->Skip();
        ExpectOnTrack("after the revive");
        EXPECT_LT(std::fabs(player().transform().position().z - lost.z), 0.2f);
        EXPECT_GT(player().transform().forward().z, 0.999f) << "not facing down the track";
        EXPECT_FALSE(player().TempStop);
        EXPECT_GE(hand().totalCash, 500);
        Step();
        FingerDown();

        // The revived run crosses the finish; a stairs level then completes,
        // a store level opens its store.
        const bool store = hub().CurrentLevel()->Ending == endingStyle::IdleGameEnding;
        auto* finish =
            Find(hub().CurrentLevel()->gameObject().Path() + "/Finish").GetComponent<BoxCollider>();
        for (int frame = 0; frame < 60 * 90; ++frame) {
            if (hub().phase() != GameManager::Phase::Running || (store && !finish->enabled()))
                break;
            Steer();
            Step();
        }
        if (store) {
            EXPECT_FALSE(finish->enabled())
                << "the revived run stopped at z = " << player().transform().position().z;
            continue;
        }
        ASSERT_EQ(hub().phase(), GameManager::Phase::Complete)
            << "the revived run stopped at z = " << player().transform().position().z;
        EXPECT_EQ(GameData::VisibleLevelId(), level + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ReviveTest, ::testing::Range(0, 12),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param + 1);
                         });

// A finish right behind the wall that empties the hand: the level stays
// failed, nothing is paid and the counters stay where they were.
TEST_F(LossTest, AFailedRunNeverCompletesTheLevel) {
    StartLevel(0);
    Find("Levels/Level01/Wall1").transform().SetPosition({0, 0, 23.2f});
    Find("Levels/Level01/Finish").transform().SetPosition({0, 0, 26});
    LoseAt("Levels/Level01/Wall1");
    ASSERT_FALSE(HasFatalFailure());
    RunSeconds(10);
    EXPECT_EQ(hub().phase(), GameManager::Phase::Failed);
    EXPECT_FALSE(hub().Ending1->canWork) << "the stairs ride started";
    EXPECT_EQ(hub().TempTotalCash, 0);
    EXPECT_EQ(DesignEvents().back(), "GameData:LVL_1:Fail");
    EXPECT_EQ(GameData::LevelNo(), 0);
    EXPECT_EQ(GameData::VisibleLevelId(), 0);
    EXPECT_EQ(GameData::Coins(), 0);

    // Revived, the runner crosses the same finish and the level completes.
    Up();
    Find("Canvas/LevelFail").GetComponent<FailScreen>()->Skip();
    RunSeconds(15);
    EXPECT_EQ(hub().phase(), GameManager::Phase::Complete);
    EXPECT_EQ(GameData::VisibleLevelId(), 1);
}

}  // namespace
}  // namespace sr::test
