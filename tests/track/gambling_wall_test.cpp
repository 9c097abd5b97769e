// Gambling walls: the bet follows the way the character faces while the hand
// drains, the stakes always add up to what left the hand, the winner's pile
// pays twice its stake, and a winner with no stake fails the level.

#include "track/gambling_wall.h"

#include <gtest/gtest.h>

#include <set>

#include "cash/run_scene.h"
#include "engine/anim/animator.h"
#include "engine/physics/physics.h"
#include "engine/ui/sprite_renderer.h"
#include "engine/ui/text.h"
#include "track/pickable.h"

namespace sr {
namespace {

// Repeats the z of 10 written in the JSON of LoadWall; the two must change together.
constexpr float kWallZ = 10;

enum class Steer { Right, Left, None, SwitchHalfway };
const char* Name(Steer s) {
    switch (s) {
        case Steer::Right:
            return "held right";
        case Steer::Left:
            return "held left";
        case Steer::None:
            return "no steering";
        case Steer::SwitchHalfway:
            return "right, then left halfway";
    }
    return "";
}

// A test calls LoadWall first, then Bet, which runs into the wall by itself, then WaitForOutcome.
// The accessors look the wall up by name at each call, so they work only while it is in the scene.
class GamblingWallTest : public test::RunTest {
protected:
    // The kind is pasted into the JSON as it is. The returned reference is good only until the
    // wall is destroyed or the next Restart.
    GamblingWall& LoadWall(const char* kind, int carried) {
        LoadRun(std::string(R"({"template": "templates/track/gambling_wall.json", "name": "Gamble",
                 "position": [0, 0, 10], "set": {":GamblingWall.ObjType": ")") +
                    kind + "\"}}",
                carried);
        return wall();
    }
    GamblingWall& wall() { return *Find("Gamble").GetComponent<GamblingWall>(); }
    GamblingObj& object() { return *wall()._GamblingObj; }
    GamblingPickable& left() { return *object().LeftSide.Obj; }
    GamblingPickable& right() { return *object().RightSide.Obj; }
    // Positive yaw faces right, negative left.
    void Face(float yaw) { playerObject().transform().SetLocalEulerAngles({0, yaw, 0}); }

    // Runs at the wall facing `yaw` until its trigger fires; returns the frames taken.
    void RunIntoWall(float yaw) {
        Face(yaw);
        Transform& t = playerObject().transform();
        PlaceAt(0, 0);
        // At 8 units a second a frame covers about 0.13, so 600 frames reach z 80, far past the
        // wall at 10.
        for (int i = 0; i < 600; ++i) {
            // The wall switches its box off when it fires, which makes the box the sign to stop.
            // It is tested before the move, so the runner is not pushed on afterwards.
            if (!wall().GetComponent<BoxCollider>()->enabled()) return;
            // The move is along z whatever the yaw, so facing sideways cannot make the runner miss
            // the wall.
            t.SetPosition(t.position() + Vec3(0, 0, 8 * options.frameTime));
            Step();
        }
        // This leaves only this helper; Bet carries on and its own checks then fail too.
        FAIL() << "the wall never fired";
    }

    // The whole bet with the given steering; checks the split every frame and
    // returns the number of frames the drain took.
    int Bet(Steer steer, int carried) {
        // The expected length of the drain, 30 cash a second with a cap of 5 s: 90 gives 3 s, 45
        // gives 1.5 s, 3000 gives 5 s. It is used only to find the halfway point for the switch.
        const float drain = std::min(5.0f, float(carried) / 30.0f);
        auto yawAt = [&](float elapsed) {
            switch (steer) {
                case Steer::Right:
                    return 30.0f;
                case Steer::Left:
                    return -30.0f;
                case Steer::None:
                    return 0.0f;
                case Steer::SwitchHalfway:
                    return elapsed < drain / 2 ? 30.0f : -30.0f;
            }
            return 0.0f;
        };
        RunIntoWall(yawAt(0));
        EXPECT_FALSE(player().CanMoveForword);
        EXPECT_TRUE(player().CanAim);
        EXPECT_TRUE(wall().HelpAnim->enabled());
        int frames = 0;
        // The limit of 1000 frames, over 16 s, is well above the 5 s cap and keeps a bet that does
        // not end from hanging the test.
        while (hand().IsBettitng && frames < 1000) {
            // Checked before each step, so money lost or counted twice shows at the frame where it
            // happens; the checks after the loop cover the last step.
            EXPECT_EQ(left().XValue() + right().XValue(), carried - hand().totalCash)
                << "frame " << frames;
            EXPECT_EQ(left().Cash->totalCash, left().XValue());
            Face(yawAt(float(frames) * options.frameTime));
            Step();
            ++frames;
        }
        EXPECT_EQ(hand().totalCash, 0);
        EXPECT_EQ(left().XValue() + right().XValue(), carried);
        return frames;
    }

    // Waits for the run to resume after the outcome.
    void WaitForOutcome() {
        // The assertion returns from this helper alone, so the caller goes on even when the run
        // has not resumed.
        ASSERT_TRUE(world().RunUntil([&] { return player().CanMoveForword; }, 60 * 20));
    }
};

TEST_F(GamblingWallTest, BuildsItsPartsFromTheRegistry) {
    GamblingWall& w = LoadWall("Rullet", 100);
    GamblingObj& g = object();
    EXPECT_EQ(g.gameObject().name, "Rullet");
    EXPECT_EQ(g.transform().parent(), &w.transform());
    float yaw = g.transform().localEulerAngles().y;  // AutoRotate
    EXPECT_GE(yaw, 210 - 0.01f);
    EXPECT_LE(yaw, 339 + 0.01f);
    // The viewpoint and the pile were moved up to the wall, so the object's
    // exit does not carry them away.
    EXPECT_EQ(g.CameraView->transform().parent(), &w.transform());
    EXPECT_FALSE(g.CameraView->activeSelf());
    EXPECT_EQ(g.Reward->transform().parent(), &w.transform());
    ASSERT_TRUE(w.HelpAnim);
    EXPECT_FALSE(w.HelpAnim->enabled());
    EXPECT_GE(w.HelpAnim->transform().childCount(), 3);

    BoxCollider* box = w.GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger());
    // In the wall's own space the box reaches from z -4 to 0, so the runner enters it before
    // reaching the wall itself.
    EXPECT_EQ(box->center(), Vec3(0, 0.5f, -2));
    EXPECT_EQ(box->size(), Vec3(4.25f, 1, 4));
    EXPECT_EQ(w.StandingPosition, Vec3(0, 0, kWallZ + 0.6f));

    // The pairs hold pointers, so the loop reads the sides of the object and not copies of them.
    for (auto [side, x] : {std::pair{&g.LeftSide, -0.8f}, std::pair{&g.RightSide, 0.8f}}) {
        GamblingPickable& p = *side->Obj;
        EXPECT_FLOAT_EQ(p.transform().position().x, x);
        EXPECT_EQ(p.type, side->type);
        EXPECT_EQ(p._name, side->name);
        EXPECT_EQ(p.Name->text, side->name);
        EXPECT_EQ(p.icon->sprite, side->Icon);
        // The side gives only red, green and blue; the alpha is fixed at 0.75.
        EXPECT_EQ(p.Img->color, (Color{side->clr.r, side->clr.g, side->clr.b, 0.75f}));
        EXPECT_EQ(p.XValue(), 0);
        EXPECT_FALSE(p.Txt->gameObject().activeSelf());
        EXPECT_EQ(p.Status->text, "");
        EXPECT_FALSE(p.Arrow->gameObject().activeSelf());
    }
    // The loop compares each part with its own side and would pass if both sides had the same
    // name.
    EXPECT_NE(g.LeftSide.name, g.RightSide.name);
}

TEST_F(GamblingWallTest, TheBetFollowsTheFacingAndTheWinnerPaysTwice) {
    const struct {
        const char* kind;
        int carried;
    } walls[] = {{"Rullet", 90}, {"coinFlip", 45}};
    // Two kinds, four ways of steering and six seeds make 48 bets, each in a new world.
    for (auto [kind, carried] : walls) {
        for (Steer steer : {Steer::Right, Steer::Left, Steer::None, Steer::SwitchHalfway}) {
            std::set<bool> outcomes;  // whether the stake side won
            for (uint64_t seed = 1; seed <= 6; ++seed) {
                SCOPED_TRACE(testing::Message()
                             << kind << ", " << Name(steer) << ", seed " << seed);
                Restart(seed);
                LoadWall(kind, carried);
                Bet(steer, carried);
                switch (steer) {
                    case Steer::Right:
                    // Facing straight ahead counts as right, so no steering puts the whole stake
                    // there.
                    case Steer::None:
                        EXPECT_EQ(right().XValue(), carried);
                        break;
                    case Steer::Left:
                        EXPECT_EQ(left().XValue(), carried);
                        break;
                    case Steer::SwitchHalfway:
                        // The margin allows for whole cash and for the frame of the switch: 90
                        // must split as 45 give or take 16, and 45 as 22 give or take 8.
                        EXPECT_NEAR(right().XValue(), carried / 2, carried / 6 + 1);
                        EXPECT_NEAR(left().XValue(), carried / 2, carried / 6 + 1);
                        break;
                }
                EXPECT_FALSE(hand().IsBettitng);
                // The hint's second and third parts are put away after the bet.
                EXPECT_FALSE(wall().HelpAnim->enabled());
                EXPECT_FALSE(wall().HelpAnim->transform().GetChild(1).gameObject().activeSelf());
                EXPECT_FALSE(wall().HelpAnim->transform().GetChild(2).gameObject().activeSelf());

                Ref<GameObject> camera = object().CameraView;
                // Seeing the close-up begin gives meaning to the later check that the camera is
                // off: it was shown and then put away.
                EXPECT_TRUE(world().RunUntil([&] { return camera->activeSelf(); }, 600));
                EXPECT_NEAR(
                    math::Distance(playerObject().transform().position(), wall().StandingPosition),
                    0, 1e-4f);
                // Taken before the object sinks, to show below that the pile stays where it was.
                const Vec3 pileAt = object().Reward->transform().position();
                WaitForOutcome();
                EXPECT_FALSE(camera->activeSelf());

                GamblingObj& g = object();
                // A winer of 1 means the right side; any other value is read as left.
                GamblingPickable& won = wall().winer == 1 ? right() : left();
                GamblingPickable& lost = wall().winer == 1 ? left() : right();
                EXPECT_EQ(g.winnerSide.type, (wall().winer == 1 ? g.RightSide : g.LeftSide).type);
                EXPECT_EQ(won.Status->text, "WON");
                EXPECT_EQ(won.Status->color, (Color{0, 1, 0.25f, 1}));
                EXPECT_EQ(won.Arrow->color, (Color{0, 1, 0.25f, 1}));
                EXPECT_TRUE(won.Arrow->gameObject().activeSelf());
                EXPECT_NEAR(won.Arrow->transform().localEulerAngles().x, 90, 0.01f);
                EXPECT_EQ(lost.Status->text, "LOSE");
                EXPECT_EQ(lost.Status->color, (Color{1, 0.25f, 0, 1}));
                EXPECT_NEAR(lost.Arrow->transform().localEulerAngles().y, 180, 0.01f);
                EXPECT_NEAR(g.transform().localScale().x, 0, 1e-3f);  // sunk away

                CashController& reward = *g.Reward;
                EXPECT_EQ(reward.transform().position(), pileAt);
                // With 90 held right, a win on the right leaves a stake of 90 and a pile of 180; a
                // win on the left leaves a stake of 0, no active pile and a failed level.
                const int stake = won.XValue();
                EXPECT_EQ(reward.totalCash, 2 * stake);
                EXPECT_EQ(reward.gameObject().activeSelf(), stake > 0);
                EXPECT_EQ(failed(), stake < 1);
                // After a switch both sides hold money, so the winner has a stake whichever side
                // it is and there is no second outcome to look for.
                if (steer != Steer::SwitchHalfway) outcomes.insert(stake > 0);

                if (stake > 0) {
                    // The run resumes and the character picks up its winnings.
                    RunSeconds(0.2f);
                    // One unit past the pile makes sure it is crossed. The drain left the hand at
                    // 0, so the hand then holds exactly the winnings.
                    RunTo(0, reward.transform().position().z + 1);
                    EXPECT_EQ(hand().totalCash, 2 * stake);
                }
                RunSeconds(4.5f);
                // FindPath gives null where Find would throw. This check comes last because the
                // references taken above belong to the wall and must not be used once it is gone.
                EXPECT_EQ(world().FindPath("Gamble"), nullptr);
            }
            if (steer != Steer::SwitchHalfway) {
                // The six seeds must bring both a win and a loss, so a change in how random
                // numbers are drawn can call for other seeds.
                EXPECT_EQ(outcomes.size(), 2u) << Name(steer);
            }
        }
    }
}

TEST_F(GamblingWallTest, TheDrainLastsAtMostFiveSeconds) {
    const struct {
        int carried;
        float seconds;
    } cases[] = {{60, 2}, {15, 0.5f}, {150, 5}, {3000, 5}};
    for (auto [carried, seconds] : cases) {
        SCOPED_TRACE(carried);
        Restart();
        LoadWall("coinFlip", carried);
        int frames = Bet(Steer::None, carried);
        // The tolerance is two and a half frames: two frames off pass, three do not.
        EXPECT_NEAR(float(frames) * options.frameTime, seconds, 2.5f / 60);
    }
}

TEST_F(GamblingWallTest, AnEmptyHandBetsNothingAndFails) {
    LoadWall("Dice", 0);
    // A drain of no length still shows the betting state for one frame, hence the count of 1.
    EXPECT_EQ(Bet(Steer::Right, 0), 1);
    EXPECT_EQ(left().XValue() + right().XValue(), 0);
    WaitForOutcome();
    EXPECT_TRUE(failed());
    EXPECT_FALSE(object().Reward->gameObject().activeSelf());
}

TEST_F(GamblingWallTest, OnlyTheFirstEntryStartsTheBet) {
    LoadWall("chess", 60);
    RunIntoWall(0);
    // The player's second collider and later frames inside the volume change nothing.
    Step(10);
    // Ten frames are about 5 cash into a 2 s drain, so the bet is still under way; a second start
    // would upset this sum.
    int stake = left().XValue() + right().XValue();
    EXPECT_EQ(stake, 60 - hand().totalCash);
    EXPECT_FALSE(wall().GetComponent<BoxCollider>()->enabled());
}

TEST(GamblingVerdict, EmojiJudgesThePlacementOfTheStakes) {
    using P = ParticleType;
    // The rows pin the edges. For winner 0 the left stake must be more than three times the right
    // to be happy, so 31 to 10 is and 30 to 10 is not, and the reverse is sad. Winner 1 is not the
    // mirror image: 30 to 11 is happy and 30 to 10 already sad. Two empty stakes are normal for
    // both. In the last row three times 2000000000 would not fit a 32-bit int.
    const struct {
        int winner, left, right;
        P emoji;
    } cases[] = {
        {0, 100, 0, P::HappyEmoji},
        {0, 31, 10, P::HappyEmoji},
        {0, 30, 10, P::NormalEmoji},
        {0, 10, 10, P::NormalEmoji},
        {0, 10, 30, P::NormalEmoji},
        {0, 10, 31, P::SadEmoji},
        {0, 0, 5, P::SadEmoji},
        {0, 0, 0, P::NormalEmoji},
        {1, 0, 100, P::HappyEmoji},
        {1, 30, 11, P::HappyEmoji},
        {1, 30, 10, P::SadEmoji},
        {1, 100, 1, P::SadEmoji},
        {1, 100, 0, P::SadEmoji},
        {1, 0, 0, P::NormalEmoji},
        // Large stakes do not overflow the comparison.
        {0, 2000000000, 700000000, P::NormalEmoji},
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.winner << ": " << c.left << " / " << c.right);
        EXPECT_EQ(GamblingWall::EmojiFor(c.winner, c.left, c.right), c.emoji);
    }
    // Angles above 180 become negative, 330 - 360 = -30, which is the yaw Bet uses for left; 180
    // itself stays as it is.
    EXPECT_EQ(GamblingWall::fixAngle(0), 0);
    EXPECT_EQ(GamblingWall::fixAngle(180), 180);
    EXPECT_EQ(GamblingWall::fixAngle(330), -30);
}

}  // namespace
}  // namespace sr
