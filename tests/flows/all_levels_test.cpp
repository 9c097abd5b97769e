// Every level of the game, played by a scripted player who makes the good
// choices the level analyser names (the better side of each math wall, good
// pickups only, each bet split evenly): each one ends on the complete screen,
// with the payout, the stairs step and the run's length the analyser printed (a
// store level ends with the store's end button).

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/physics/collider.h"
#include "game/analysis/level_analysis.h"
#include "game/data/game_data.h"
#include "game/data/level_properties.h"
#include "support/game_scene.h"
#include "track/gambling_wall.h"
#include "track/math_wall.h"
#include "track/pickable.h"
#include "track/slide_on_money.h"

namespace sr::test {
namespace {

class EveryLevelTest : public GameSceneTest, public ::testing::WithParamInterface<int> {
protected:
    // The finger's offset from where it went down, as a fraction of the screen width.
    void Steer(float h) { MoveTo(0.5f + std::clamp(h, -0.3f, 0.3f)); }

    // Whether the wall as built shows the content's left side on its right
    // (each build draws the order).
    bool Swapped(const TrackEvent& e) {
        const MathWall& w = *Find(e.name).GetComponent<MathWall>();
        return !(w.LeftSide.type == e.leftType && w.LeftSide.XValue == e.leftValue);
    }

    // Where the runner should be for event `e` of the good path.
    float Lane(const TrackEvent& e, const Choice& c) {
        if (e.kind == TrackEvent::Kind::Wall) return (c.pick == 0) != Swapped(e) ? -1.0f : 1.0f;
        if (c.pick) return e.x;
        return std::abs(e.x) < 0.6f ? 1.4f : -e.x;  // a lane clear of it
    }
};

TEST_P(EveryLevelTest, GoodPlayLandsWhereTheAnalyserSays) {
    const int index = GetParam();
    std::vector<LevelModel> levels = ReadGameLevels(world());
    ASSERT_LT(size_t(index), levels.size());
    const LevelModel& level = levels[size_t(index)];
    const LevelReport report = Analyse(level);
    const std::vector<Choice>& good = report.goodChoices;

    GameData::LevelNo(index);
    GameData::VisibleLevelId(index);
    GameData::IsRated(1);
    Play();
    Tap();
    const double runStart = world().clock().time;
    Down(0.5f);

    // What the player actually did at each event, for the analyser to replay.
    std::vector<Choice> did(level.events.size());
    std::map<std::string, Ref<GameObject>> pickups;
    for (size_t i = 0; i < level.events.size(); ++i)
        if (level.events[i].kind == TrackEvent::Kind::Pickup) {
            GameObject& g = Find(level.events[i].name);
            pickups[level.events[i].name] = &g;
        }
    size_t nextEvent = 0;
    GamblingWall* betting = nullptr;
    size_t bettingIndex = 0;
    double rideEnd = -1;
    for (int frame = 0; frame < 60 * 120; ++frame) {
        if (hub().phase() == GameManager::Phase::Complete) break;
        // A store level ends with the store screen's button, once the store is open.
        if (Find("Canvas/IdleGameScreen").activeInHierarchy()) {
            Press("Canvas/IdleGameScreen/DoneButton");
            continue;
        }
        ASSERT_NE(hub().phase(), GameManager::Phase::Failed)
            << "failed at z = " << player().transform().position().z;
        const Vec3 pos = player().transform().position();
        // Events behind the runner are done with.
        while (nextEvent < level.events.size() && level.events[nextEvent].z < pos.z - 0.5f) {
            const TrackEvent& e = level.events[nextEvent];
            if (e.kind == TrackEvent::Kind::Wall)
                did[nextEvent].pick = (pos.x < 0) != Swapped(e) ? 0 : 1;
            if (e.kind == TrackEvent::Kind::Gamble && !betting) break;  // not reached yet
            ++nextEvent;
        }
        if (rideEnd < 0 && hub().Ending1 && hub().Ending1->canWork && player().TempStop)
            rideEnd = world().clock().time;
        if (player().CanAim) {
            // Betting: face the side with the smaller stake, so the halves stay even.
            if (!betting) {
                for (size_t i = nextEvent; i < level.events.size(); ++i)
                    if (level.events[i].kind == TrackEvent::Kind::Gamble) {
                        bettingIndex = i;
                        betting = Find(level.events[i].name).GetComponent<GamblingWall>();
                        break;
                    }
                ASSERT_NE(betting, nullptr);
            }
            GamblingObj& g = *betting->_GamblingObj;
            int left = g.LeftSide.Obj->XValue(), right = g.RightSide.Obj->XValue();
            // A hard turn toward it: the facing crosses straight ahead within a step.
            float want = left < right ? -30.0f : 30.0f;
            Steer((want - player().DesireAngle.y) / float(player().TurnSpeed));
        } else {
            if (betting && betting->_GamblingObj) {
                GamblingObj& g = *betting->_GamblingObj;
                did[bettingIndex].leftStake = g.LeftSide.Obj->XValue();
                did[bettingIndex].rightStake = g.RightSide.Obj->XValue();
                did[bettingIndex].pick = betting->winer;
            }
            if (betting && !player().TempStop && player().CanMoveForword) {
                betting = nullptr;
                nextEvent = bettingIndex + 1;
            }
            float target = 0;
            if (nextEvent < level.events.size())
                target = Lane(level.events[nextEvent], good[nextEvent]);
            Steer((target - pos.x) * 0.06f);
        }
        Step();
    }
    ASSERT_EQ(hub().phase(), GameManager::Phase::Complete) << "the level did not end in time";
    for (size_t i = 0; i < level.events.size(); ++i)
        if (level.events[i].kind == TrackEvent::Kind::Pickup)
            did[i].pick = pickups[level.events[i].name] ? 0 : 1;

    // The player made the good choices at every wall and pickup.
    for (size_t i = 0; i < level.events.size(); ++i)
        if (level.events[i].kind != TrackEvent::Kind::Gamble)
            EXPECT_EQ(did[i].pick, good[i].pick) << level.events[i].name;
        else
            EXPECT_LE(std::abs(did[i].leftStake - did[i].rightStake),
                      2 + (did[i].leftStake + did[i].rightStake) / 40)
                << level.events[i].name << ": the bet was not split evenly";

    // The analyser, replaying what the player did, lands on the game's payout.
    const PathResult replay = Evaluate(level, did);
    EXPECT_FALSE(replay.failed);
    EXPECT_EQ(replay.payout, hub().TempTotalCash);
    // ... and on the stairs step the ride ended on.
    if (level.ending == endingStyle::StairsEnding) {
        ASSERT_GE(replay.step, -1);
        const std::string step = replay.step < 0 ? "" : level.stepNames[size_t(replay.step)];
        EXPECT_EQ(hub().Ending1->lastHitcollider, step) << "carried " << hub().TempTotalCash;
        ASSERT_GT(rideEnd, 0);
        EXPECT_NEAR(rideEnd - runStart, replay.seconds, 0.5) << "the run's length";
        // The headless summary names the step too, null below the first one.
        nlohmann::json summary;
        for (auto& provide : world().summaryProviders) provide(summary);
        ASSERT_TRUE(summary.contains("stairsStep"));
        if (step.empty())
            EXPECT_TRUE(summary["stairsStep"].is_null());
        else
            EXPECT_EQ(summary["stairsStep"], step);
    }

    // Good play as printed: exact without bets; a finger splits a bet only to
    // within a few frames of the drain, so with bets it is near.
    const auto bets = std::count_if(level.events.begin(), level.events.end(),
                                    [](auto& e) { return e.kind == TrackEvent::Kind::Gamble; });
    if (bets == 0)
        EXPECT_EQ(hub().TempTotalCash, report.good);
    else
        EXPECT_NEAR(hub().TempTotalCash, report.good, 2 + double(report.good) * 0.05 * double(bets))
            << "good play's payout";
    RecordProperty("payout", std::to_string(hub().TempTotalCash));

    // The headless summary names the level played and the next one.
    nlohmann::json summary;
    for (auto& provide : world().summaryProviders) provide(summary);
    const auto name = [&](int i) { return hub().Levels[size_t(i)]->gameObject().name; };
    EXPECT_EQ(summary["level"], name(index));
    EXPECT_EQ(summary["levelNo"], index);
    EXPECT_EQ(summary["visibleLevelId"], index);
    if (index + 1 < int(hub().Levels.size()))
        EXPECT_EQ(summary["nextLevel"], name(index + 1));
    else
        EXPECT_TRUE(summary["nextLevel"].is_null()) << "every level played: the next is drawn";
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevelTest, ::testing::Range(0, 12),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param + 1);
                         });

}  // namespace
}  // namespace sr::test
