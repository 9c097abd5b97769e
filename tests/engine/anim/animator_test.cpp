// The animator: triggers, bools, clip ends, clip lengths, root motion, the IK
// pass, and controllers from content.

#include "engine/anim/animator.h"

#include <gtest/gtest.h>

#include "engine/anim/animation_service.h"
#include "engine/load_context.h"
#include "engine/services_fixture.h"

namespace sr {
namespace {

// The tests build animators on a controller parsed from JSON, steer them with Play, triggers and
// bools, and step the world to see the outcome. Play switches state at once, while triggers and
// bools are only recorded until the next animation step looks for a matching transition. That step
// also advances the clip, applies root motion and runs the IK pass. This shared controller has
// looping, one-shot and clipless states, so most tests need no other; the later ones cover layers
// and controllers loaded from content.
constexpr const char* kHero = R"({
  "default": "Idle",
  "bools": {"IsMoving": false},
  "states": {
    "Idle":    {"length": 1, "loop": true},
    "Running": {"length": 0.5, "loop": true, "motion": [0, 0, 4]},
    "Walk":    {"length": 1, "loop": true},
    "Falling": {"length": 1.5},
    "Slide":   {"length": 1.5, "motion": [0, 0, 2]},
    "Turn":    {"length": 1, "loop": true, "yaw": 90},
    "Dance":   {"length": 2},
    "Pose":    {}
  },
  "transitions": [
    {"from": "Idle", "to": "Running", "trigger": "Running"},
    {"from": "any", "to": "Falling", "trigger": "Falling"},
    {"from": "Idle", "to": "Walk", "bools": {"IsMoving": true}},
    {"from": "Walk", "to": "Idle", "bools": {"IsMoving": false}},
    {"from": "Falling", "to": "Idle", "exitTime": 1}
  ]
})";

// Builds a controller straight from JSON text without a content file. Malformed JSON throws out of
// nlohmann's parse, so a typo in a test's text ends that test.
AnimatorControllerPtr Parse(const char* json) {
    LoadContext ctx("test controller");
    return AnimatorController::Parse(nlohmann::json::parse(json), ctx);
}

class AnimatorTest : public test::ServicesTest {
protected:
    // Objects made here share the name Hero, so a test with two of them has to keep the returned
    // references instead of finding them by name. The default state is current as soon as the
    // controller is set, before any step.
    Animator& MakeHero(const char* json = kHero) {
        GameObject& g = world().CreateObject("Hero");
        Animator& a = g.AddComponent<Animator>();
        a.controller = Parse(json);
        return a;
    }
};

TEST_F(AnimatorTest, TriggerFiresItsTransitionOnTheNextFrameAndIsConsumed) {
    Animator& a = MakeHero();
    EXPECT_EQ(a.currentStateName(), "Idle");
    a.SetTrigger("Running");
    EXPECT_EQ(a.currentStateName(), "Idle");  // takes effect when animation advances
    Step();
    EXPECT_EQ(a.currentStateName(), "Running");
    EXPECT_FALSE(a.IsTriggerSet("Running"));
    // The any-state transition leaves Running too.
    a.SetTrigger("Falling");
    Step();
    EXPECT_EQ(a.currentStateName(), "Falling");
    // Fired again while falling, it restarts the fall and is used up.
    RunSeconds(1);
    a.SetTrigger("Falling");
    Step();
    EXPECT_EQ(a.currentStateName(), "Falling");
    // One second into the 1.5-second clip the normalized time is about 0.67, so a value below 0.05
    // can only mean that the clip began again.
    EXPECT_LT(a.normalizedTime(), 0.05f);
    EXPECT_FALSE(a.IsTriggerSet("Falling"));
}

TEST_F(AnimatorTest, TriggerWithoutATransitionFromTheCurrentStateWaitsForOne) {
    Animator& a = MakeHero();
    // Dance can be left only through the any-state transition, which listens to Falling, so the
    // Running trigger finds no match and stays set.
    ASSERT_TRUE(a.Play("Dance"));
    a.SetTrigger("Running");
    Step(30);
    EXPECT_EQ(a.currentStateName(), "Dance");
    EXPECT_TRUE(a.IsTriggerSet("Running"));
    // Changing state through Play leaves the pending trigger alone; the next step finds it set in
    // Idle and takes the transition.
    a.Play("Idle");
    Step();
    EXPECT_EQ(a.currentStateName(), "Running");

    a.Play("Dance");
    a.SetTrigger("Running");
    // The same sequence as above, except that the trigger is withdrawn before Idle is reached, so
    // nothing is left to fire.
    a.ResetTrigger("Running");
    a.Play("Idle");
    Step();
    EXPECT_EQ(a.currentStateName(), "Idle");
}

TEST_F(AnimatorTest, BoolParametersDriveTransitionsBothWays) {
    Animator& a = MakeHero();
    EXPECT_FALSE(a.GetBool("IsMoving"));
    // Reading a bool the controller never declared gives false instead of failing.
    EXPECT_FALSE(a.GetBool("NeverDeclared"));
    a.SetBool("IsMoving", true);
    EXPECT_TRUE(a.GetBool("IsMoving"));
    Step();
    EXPECT_EQ(a.currentStateName(), "Walk");
    Step(10);
    EXPECT_EQ(a.currentStateName(), "Walk");  // a bool holds, it is not consumed
    // Walk has its own transition that requires false; without it, clearing the bool would leave
    // the animator walking.
    a.SetBool("IsMoving", false);
    Step();
    EXPECT_EQ(a.currentStateName(), "Idle");
}

TEST_F(AnimatorTest, ExitTimeTransitionFiresWhenTheClipEnds) {
    Animator& a = MakeHero();
    a.SetTrigger("Falling");
    Step();
    ASSERT_EQ(a.currentStateName(), "Falling");
    // 1.4 seconds is just short of the 1.5-second clip, and the 0.2 added below carries it past
    // the end. The tolerance of 0.02 is 0.03 seconds of this clip, room for the step in which the
    // fall began.
    RunSeconds(1.4f);
    EXPECT_EQ(a.currentStateName(), "Falling");
    EXPECT_NEAR(a.normalizedTime(), 1.4f / 1.5f, 0.02f);
    RunSeconds(0.2f);
    EXPECT_EQ(a.currentStateName(), "Idle");
}

TEST_F(AnimatorTest, ClipLengthIsThatOfTheCurrentStateAndZeroWithoutAClip) {
    Animator& a = MakeHero();
    struct Case {
        const char* state;
        float length;
    };
    // Pose declares no length, so it reports 0 and an empty clip list. It comes last on purpose of
    // the check after the loop, which expects the failed Play to leave it current.
    for (Case c : {Case{"Idle", 1}, Case{"Running", 0.5f}, Case{"Dance", 2}, Case{"Pose", 0}}) {
        SCOPED_TRACE(c.state);
        ASSERT_TRUE(a.Play(c.state));
        EXPECT_FLOAT_EQ(a.CurrentClipLength(0), c.length);
        auto clips = a.GetCurrentAnimatorClipInfo(0);
        EXPECT_EQ(clips.size(), c.length > 0 ? 1u : 0u);
        if (!clips.empty()) {
            // The controller gives its clips no names of their own, so a clip is reported under
            // the name of its state.
            EXPECT_EQ(clips[0].clip, c.state);
        }
    }
    EXPECT_FALSE(a.Play("Nowhere"));
    EXPECT_EQ(a.currentStateName(), "Pose");
    EXPECT_FLOAT_EQ(a.CurrentClipLength(5), 0);  // no such layer
}

TEST_F(AnimatorTest, RootMotionMovesTheObjectOnlyWhileOnAndWhileTheClipPlays) {
    Animator& on = MakeHero();
    on.applyRootMotion = true;
    Animator& off = MakeHero();
    on.transform().SetEulerAngles({0, 90, 0});  // local +z is world +x
    on.Play("Running");
    off.Play("Running");
    RunSeconds(1);
    // Motion is a rate per second, not per clip: two rounds of the half-second clip move the
    // object 4 units, not 8.
    EXPECT_NEAR(on.transform().position().x, 4.0f, 0.1f);
    EXPECT_NEAR(on.transform().position().z, 0.0f, 1e-4f);
    EXPECT_EQ(off.transform().position(), Vec3(0, 0, 0));

    // A non-looping clip carries the object only until it ends.
    on.transform().SetPosition({0, 0, 0});
    on.transform().SetEulerAngles({0, 0, 0});
    on.Play("Slide");
    RunSeconds(3);
    // Slide moves 2 units a second for 1.5 seconds, which makes 3; the remaining half of the three
    // seconds must add nothing.
    EXPECT_NEAR(on.transform().position().z, 3.0f, 1e-3f);

    on.transform().SetPosition({0, 0, 0});
    // Turn has yaw but no motion, so the object must rotate without leaving the origin.
    on.Play("Turn");
    RunSeconds(1);
    EXPECT_NEAR(on.transform().eulerAngles().y, 90.0f, 2.0f);
    EXPECT_EQ(on.transform().position(), Vec3(0, 0, 0));

    on.applyRootMotion = false;
    on.Play("Running");
    RunSeconds(1);
    EXPECT_EQ(on.transform().position(), Vec3(0, 0, 0));
}

TEST_F(AnimatorTest, EnablingAgainStartsOverUnlessTheStateIsKept) {
    Animator& a = MakeHero();
    a.SetTrigger("Running");
    Step();
    a.SetTrigger("Falling");  // Running has no own transition for it; any-state does
    a.SetBool("IsMoving", true);
    // No step runs between setting the parameters and switching off, so both are still pending
    // here and must be wiped by the restart, not consumed by a transition.
    a.gameObject().SetActive(false);
    a.gameObject().SetActive(true);
    EXPECT_EQ(a.currentStateName(), "Idle");
    EXPECT_FALSE(a.IsTriggerSet("Falling"));
    EXPECT_FALSE(a.GetBool("IsMoving"));

    a.keepStateOnDisable = true;
    a.Play("Dance");
    a.SetEnabled(false);
    Step(5);
    // Dance was started with no step before the animator was disabled, so any time above 0 would
    // have come from the five steps taken while it was off.
    EXPECT_FLOAT_EQ(a.normalizedTime(), 0);  // disabled animators do not advance
    a.SetEnabled(true);
    EXPECT_EQ(a.currentStateName(), "Dance");
}

// Holds the right hand on a target while told to, as the game's carriers do.
class HandHolder : public Behaviour {
public:
    bool hold = true;
    Vec3 target{1, 2, 3};
    std::vector<int> layers;
    // Describes no fields, so the tests set hold and target directly in code.
    static void Describe(TypeInfo<HandHolder>&) {}

protected:
    void OnAnimatorIK(int layer) override {
        // Recorded before the hold check, so the list shows each call of the pass even when no
        // goal is set.
        layers.push_back(layer);
        if (!hold) return;
        auto* a = GetComponent<Animator>();
        a->SetIKPositionWeight(AvatarIKGoal::RightHand, 1);
        a->SetIKRotationWeight(AvatarIKGoal::RightHand, 1);
        a->SetIKPosition(AvatarIKGoal::RightHand, target);
        a->SetIKRotation(AvatarIKGoal::RightHand, math::Euler(0, 90, 0));
    }
};
SR_COMPONENT(HandHolder);

TEST_F(AnimatorTest, IKPassRunsAfterAnimationAndGoalsHoldOnlyWhileSet) {
    Animator& a = MakeHero(R"({"layers": [
        {"name": "Base", "states": {"Idle": {"length": 1, "loop": true}}, "ik": true},
        {"name": "Face", "states": {"Blink": {"length": 1, "loop": true}}}]})");
    auto& hand = a.gameObject().AddComponent<HandHolder>();
    Animator& plain = MakeHero();
    auto& plainHand = plain.gameObject().AddComponent<HandHolder>();

    Step();
    // Face does not ask for IK, so one step calls back once, for layer 0. The plain hero's
    // controller has no IK layer, and its holder is never called.
    EXPECT_EQ(hand.layers, std::vector<int>{0});
    EXPECT_TRUE(plainHand.layers.empty());
    const IKGoalState& g = a.ikGoal(AvatarIKGoal::RightHand);
    EXPECT_EQ(g.position, Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(g.positionWeight, 1);
    EXPECT_FLOAT_EQ(g.rotationWeight, 1);
    EXPECT_FLOAT_EQ(a.ikGoal(AvatarIKGoal::LeftHand).positionWeight, 0);

    // The callback still runs but sets nothing, so the weights must fall back to 0 by themselves;
    // a goal lasts only for the step that set it.
    hand.hold = false;
    Step();
    EXPECT_FLOAT_EQ(a.ikGoal(AvatarIKGoal::RightHand).positionWeight, 0);
    EXPECT_FLOAT_EQ(a.ikGoal(AvatarIKGoal::RightHand).rotationWeight, 0);
}

TEST_F(AnimatorTest, ControllersFromContentAreSharedByName) {
    // A controller given as a plain name is read from the anim folder, so "hero" refers to this
    // file. C carries its controller inline and needs no default, having a single state.
    Write("anim/hero.json", kHero);
    LoadSceneJson(R"({"objects": [
        {"name": "A", "components": [{"type": "Animator", "controller": "hero",
                                      "applyRootMotion": true}]},
        {"name": "B", "components": [{"type": "Animator", "controller": "hero"}]},
        {"name": "C", "components": [{"type": "Animator", "controller":
            {"states": {"Open": {"length": 0.3}}}}]}]})");
    auto* a = Find("A").GetComponent<Animator>();
    auto* b = Find("B").GetComponent<Animator>();
    auto* c = Find("C").GetComponent<Animator>();
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->controller, b->controller);
    EXPECT_TRUE(a->applyRootMotion);
    EXPECT_EQ(a->controller->name, "hero");
    EXPECT_EQ(c->currentStateName(), "Open");
    EXPECT_FLOAT_EQ(c->CurrentClipLength(0), 0.3f);

    // Instantiating copies the component but not the controller, which stays shared with the
    // source.
    GameObject& copy = world().Instantiate(Find("A"));
    EXPECT_EQ(copy.GetComponent<Animator>()->controller, a->controller);
}

TEST_F(AnimatorTest, ControllerMistakesNameTheFileAndThePlace) {
    Write("anim/broken.json", R"({"default": "Idle", "states": {"Idle": {"length": 1}},
        "transitions": [{"from": "Idle", "to": "Jump", "trigger": "Jump"}]})");
    struct Case {
        const char* controller;
        std::vector<std::string> inMessage;
    };
    // The raw strings keep their inner quotes, so "broken" reaches the scene as a JSON string,
    // that is, a controller name. A mistake inside a file is reported with that file and the place
    // in it, while an absent file or a bad name is reported at the scene field that refers to it.
    // Two states without a default are refused because neither can be chosen as the start.
    for (const Case& c : {
             Case{R"("broken")", {"anim/broken.json", "/transitions/0/to", "no state \"Jump\""}},
             Case{R"("missing")", {"/objects/0/components/0/controller", "anim/missing.json"}},
             Case{R"("../escape")", {"/objects/0/components/0/controller", "controller name"}},
             Case{R"({"states": {"A": {"length": -1}}})", {"/states/A/length", "at least 0"}},
             Case{R"({"states": {"A": {}, "B": {}}})", {"needs \"default\""}},
             Case{R"({"states": {"A": {}}, "transitions": [{"from": "A", "to": "A"}]})",
                  {"/transitions/0", "needs a \"trigger\""}},
             Case{R"({"states": {"A": {"lenght": 1}}})", {"unknown field \"lenght\""}},
         }) {
        SCOPED_TRACE(c.controller);
        std::string msg = LoadError(std::string(R"({"objects": [{"name": "X", "components": [
            {"type": "Animator", "controller": )") +
                                    c.controller + "}]}]}");
        // The parts are looked for separately, so the wording and order around them may change
        // without breaking the test.
        for (const std::string& part : c.inMessage)
            EXPECT_NE(msg.find(part), std::string::npos) << msg;
    }
}

}  // namespace
}  // namespace sr
