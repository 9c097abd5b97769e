// The shipped levels that change the track for a stretch, played by a good
// player: where the causeway narrows the runner keeps inside the narrow path
// however hard the finger pulls, and has the full width again past it; where
// the causeway breaks off, the runner walks the plank bridge point by point,
// never drops into the water, steers again on the far side and finishes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "flows/good_player.h"
#include "track/track_trigger.h"

namespace sr::test {
namespace {

// A marker of the level on show and what it calls on the runner.
struct Marker {
    TrackTrigger* trigger = nullptr;
    const EventCall* call = nullptr;
    float z = 0;  // the near face of its volume
};

class TrackStretchTest : public GoodPlayerTest {
protected:
    // The level's markers calling `method` on the runner, nearest first.
    std::vector<Marker> Markers(const std::string& method) {
        std::vector<Marker> out;
        for (TrackTrigger* t : world().FindObjectsOfType<TrackTrigger>())
            for (const EventCall& c : t->OnPlayerEnter.calls)
                if (c.method == method && c.targetComponent == "PlayerMovement") {
                    auto* box = t->GetComponent<BoxCollider>();
                    float z = t->transform().position().z;
                    if (box) z += box->center().z - 0.5f * box->size().z;
                    out.push_back({t, &c, z});
                }
        std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.z < b.z; });
        return out;
    }
    template <class V>
    static V Arg(const Marker& m, size_t i) {
        return std::get<V>(m.call->args.at(i));
    }
};

class NarrowingTest : public TrackStretchTest, public ::testing::WithParamInterface<int> {};

TEST_P(NarrowingTest, TheRunnerKeepsInsideTheNarrowPathAndHasTheFullWidthAfter) {
    StartLevel(GetParam());
    const std::vector<Marker> changes = Markers("ChangePathArea");
    ASSERT_EQ(changes.size(), 2u) << "a marker where the stretch begins and one where it ends";
    const Marker& narrow = changes[0];
    const Marker& widen = changes[1];
    ASSERT_FALSE(Arg<bool>(narrow, 0));
    ASSERT_TRUE(Arg<bool>(widen, 0)) << "the end gives the full width back";
    const float lo = Arg<float>(narrow, 1), hi = Arg<float>(narrow, 2);
    ASSERT_LT(hi - lo, 2 * player().RampWidth - 1) << "the path narrows by more than a unit";

    // Through the stretch the finger pulls hard to one side, then the other;
    // past it, to the right until the runner is out wide, then good play.
    float leftMost = 0, rightMost = 0, widest = 0;
    bool past = false;
    for (int frame = 0; frame < 60 * 90; ++frame) {
        if (hub().phase() == GameManager::Phase::Complete) break;
        ASSERT_NE(hub().phase(), GameManager::Phase::Failed);
        if (Find("Canvas/IdleGameScreen").activeInHierarchy()) {
            Press("Canvas/IdleGameScreen/DoneButton");
            continue;
        }
        const Vec3 pos = player().transform().position();
        // The runner's front meets the marker, and the narrower path closes
        // in on a runner out wide over the run-up to the narrow deck.
        const bool inside = pos.z > narrow.z + 1.5f && pos.z < widen.z - 0.5f;
        if (inside && !player().TempStop) {
            EXPECT_GE(pos.x, lo - 1e-3f) << "z = " << pos.z;
            EXPECT_LE(pos.x, hi + 1e-3f) << "z = " << pos.z;
            leftMost = std::min(leftMost, pos.x);
            rightMost = std::max(rightMost, pos.x);
        }
        if (pos.z > widen.z && pos.z < widen.z + 6) {
            past = true;
            widest = std::max(widest, pos.x);
        }
        const float middle = 0.5f * (narrow.z + widen.z);
        if (pos.z > narrow.z - 3 && pos.z < widen.z + 6)
            SteerBy(pos.z < middle || pos.z > widen.z ? 0.3f : -0.3f);
        else
            Steer();
        Step();
    }
    ASSERT_EQ(hub().phase(), GameManager::Phase::Complete);
    ASSERT_TRUE(past);
    EXPECT_NEAR(rightMost, hi, 0.05f) << "pulled to the right edge of the narrow path";
    EXPECT_NEAR(leftMost, lo, 0.05f) << "pulled to the left edge of the narrow path";
    EXPECT_GT(widest, hi + 0.7f) << "the full width is back after the stretch";
}

// Levels 2 and 7 narrow their causeway.
INSTANTIATE_TEST_SUITE_P(Levels, NarrowingTest, ::testing::Values(1, 6),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param + 1);
                         });

TEST_F(TrackStretchTest, TheRunnerWalksThePlanksOverTheGapAndSteersAgainAfter) {
    StartLevel(4);  // level 5
    const std::vector<Marker> walks = Markers("MoveOnPoints");
    ASSERT_EQ(walks.size(), 1u);
    const TransformList points = Arg<TransformList>(walks[0], 0);
    ASSERT_GE(points.size(), 2u);
    // The causeway breaks off under the walk: no track piece holds up its middle.
    const Vec3 middle = 0.5f * (points.front()->position() + points.back()->position());
    bool overTrack = false;
    for (BoxCollider* box : world().FindObjectsOfType<BoxCollider>()) {
        if (box->isTrigger() || box->gameObject().name.rfind("Track", 0) != 0) continue;
        const Transform& t = box->transform();
        const Vec3 a = t.TransformPoint(box->center() - box->size() * 0.5f);
        const Vec3 b = t.TransformPoint(box->center() + box->size() * 0.5f);
        if (middle.z > std::min(a.z, b.z) && middle.z < std::max(a.z, b.z)) overTrack = true;
    }
    EXPECT_FALSE(overTrack) << "a gap in the causeway at z = " << middle.z;

    size_t reached = 0;
    float lowest = 1e9f;
    bool walked = false, steeredAfter = false;
    float xAtRelease = 0;
    int framesSinceRelease = -1;
    for (int frame = 0; frame < 60 * 90; ++frame) {
        if (hub().phase() == GameManager::Phase::Complete) break;
        ASSERT_NE(hub().phase(), GameManager::Phase::Failed);
        const Vec3 pos = player().transform().position();
        if (reached < points.size() && math::Distance(pos, points[reached]->position()) < 0.05f)
            ++reached;
        const bool walking = reached > 0 && reached < points.size();
        if (walking) {
            walked = true;
            EXPECT_TRUE(player().TempStop) << "the walk is out of the player's hands";
            lowest = std::min(lowest, pos.y);
        }
        if (reached == points.size() && framesSinceRelease < 0 && !player().TempStop) {
            framesSinceRelease = 0;
            xAtRelease = pos.x;
        }
        if (framesSinceRelease >= 0 && ++framesSinceRelease < 30) {
            // Straight after the walk the finger steers again.
            SteerBy(0.3f);
            if (pos.x > xAtRelease + 0.5f) steeredAfter = true;
        } else if (walking) {
            SteerBy(-0.3f);  // the finger pulls; the runner keeps to the planks
        } else {
            Steer();
        }
        Step();
    }
    EXPECT_TRUE(walked);
    EXPECT_EQ(reached, points.size()) << "every point of the bridge, in order";
    EXPECT_GT(lowest, -0.05f) << "the runner never drops into the water";
    EXPECT_TRUE(steeredAfter) << "control comes back on the far side";
    EXPECT_EQ(hub().phase(), GameManager::Phase::Complete);
}

}  // namespace
}  // namespace sr::test
