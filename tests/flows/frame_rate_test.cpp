// The same play gives the same run at every frame rate a phone's browser
// runs at (20 to 120 frames a second): the scripted good player plays the
// first five shipped levels at each rate, and what the run is made of — the
// cash after each wall and pickup, when the runner reaches each stretch of
// the track, the payout — matches the run at 60.
//
// A run without a bet matches exactly. A bet drains the hand a frame's worth
// at a time onto the side the runner faces, so the moment he turns falls on
// a frame (the finger, too, is read once a frame): the payout of a level with
// a bet stays within 2 % (0.7 % at most on these levels).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "flows/good_player.h"
#include "game/data/game_data.h"
#include "game/data/level_properties.h"
#include "track/finish_line.h"

namespace sr::test {
namespace {

struct RunRecord {
    // The cash in hand after each change on the run (walls, pickups, a bet's
    // reward), not counting the drain of a bet.
    std::vector<long long> cash;
    size_t cashBeforeBet = 0;    // how many of them came before the first bet
    std::vector<double> timeAt;  // when the runner passes each 10 units of track
    double firstBet = -1;        // seconds after the start, -1 without one
    int payout = -1;
    std::string phase;
};

class FrameRateTest : public GoodPlayerTest {
protected:
    RunRecord PlayAt(int level, int fps) {
        options.frameTime = 1.0f / float(fps);
        Restart();
        StartLevel(level);
        const Collider& finish = *hub()
                                      .CurrentLevel()
                                      ->gameObject()
                                      .GetComponentInChildren<FinishLine>()
                                      ->GetComponent<Collider>();
        RunRecord r;
        const double start = world().clock().time;
        float nextMark = 10;
        double betStart = -1, betHalf = 0;
        for (int frame = 0; frame < fps * 120; ++frame) {
            if (hub().phase() != GameManager::Phase::Running) break;
            if (Find("Canvas/IdleGameScreen").activeInHierarchy()) break;  // a store level's store
            const double now = world().clock().time;
            if (player().CanAim) {
                // The bet: the finger a little right for the first half of
                // the drain, a little left for the second, by the clock alone.
                if (betStart < 0) {
                    betStart = now;
                    betHalf = std::min(5.0, double(hand().totalCash) / 30.0) / 2;
                    if (r.firstBet < 0) {
                        r.firstBet = now - start;
                        r.cashBeforeBet = r.cash.size();
                    }
                }
                SteerBy(now - betStart < betHalf ? 0.1f : -0.1f);
            } else {
                betStart = -1;
                Steer();
            }
            Step();
            if (!finish.enabled()) continue;  // across the finish: the ending takes the stack
            const float z = player().transform().position().z;
            if (!player().CanAim && !hand().IsBettitng &&
                (r.cash.empty() || r.cash.back() != hand().totalCash))
                r.cash.push_back(hand().totalCash);
            for (; z >= nextMark; nextMark += 10) r.timeAt.push_back(world().clock().time - start);
        }
        if (Find("Canvas/IdleGameScreen").activeInHierarchy())
            r.phase = "store";
        else
            r.phase = hub().phase() == GameManager::Phase::Complete ? "complete" : "not over";
        r.payout = hub().TempTotalCash;
        return r;
    }
};

TEST_F(FrameRateTest, TheSamePlayPaysTheSameFrom20To120FramesASecond) {
    for (int level = 0; level < 5; ++level) {
        const RunRecord at60 = PlayAt(level, 60);
        ASSERT_NE(at60.phase, "not over") << "level " << level + 1;
        const bool bet = at60.firstBet >= 0;
        for (int fps : {20, 30, 120}) {
            SCOPED_TRACE("level " + std::to_string(level + 1) + " at " + std::to_string(fps) +
                         " fps");
            const RunRecord r = PlayAt(level, fps);
            EXPECT_EQ(r.phase, at60.phase);
            EXPECT_EQ(r.firstBet >= 0, bet);
            EXPECT_EQ(r.cash.size(), at60.cash.size()) << "the same walls and pickups";
            if (!bet) {
                EXPECT_EQ(r.payout, at60.payout);
                EXPECT_EQ(r.cash, at60.cash);
            } else {
                EXPECT_NEAR(r.payout, at60.payout, 0.02 * at60.payout);
                ASSERT_EQ(r.cashBeforeBet, at60.cashBeforeBet);
                EXPECT_TRUE(std::equal(r.cash.begin(), r.cash.begin() + long(r.cashBeforeBet),
                                       at60.cash.begin()))
                    << "up to the bet, every wall and pickup gives the same";
            }
            // The runner's speed: each stretch is reached within a physics
            // step and a frame. A scripted move (the jump over a gap, the walk
            // to the wheel) and the bet's waits each end on a frame, up to a
            // frame later; six of them at most on these levels. A runner 1 %
            // slower would be 0.4 s late at the finish.
            ASSERT_EQ(r.timeAt.size(), at60.timeAt.size());
            const double slack = 0.02 + 7.0 / fps + 1e-3;
            for (size_t i = 0; i < r.timeAt.size(); ++i)
                EXPECT_NEAR(r.timeAt[i], at60.timeAt[i], slack)
                    << "at " << 10 * (i + 1) << " units";
        }
    }
}

}  // namespace
}  // namespace sr::test
