// The touch field: the drag measure h, Pressed, the hint, and touches that
// belong to other controls.

#include "input_fixture.h"

namespace sr {
namespace {

// Records what the physics steps see, as the runner's steering reads it.
class SteeringProbe : public Behaviour {
public:
    float h = -99;
    bool pressed = false;
    static void Describe(TypeInfo<SteeringProbe>&) {}

protected:
    void FixedUpdate() override {
        h = TouchField::Horizontal();
        pressed = TouchField::Pressed;
    }
};
SR_COMPONENT(SteeringProbe);

class TouchFieldTest : public test::InputTest {};

// Frame k of the script is at (k - 1) / 60 s: the drag of 20 % of the width
// runs from frame 7 (0.1 s) to frame 37 (0.6 s), the lift is at frame 61.
TEST_F(TouchFieldTest, DragMeasureFromTouchDownOrFromThePreviousFrame) {
    const char* script = R"([{"at": 0, "down": [0.5, 0.5]},
                             {"at": 0.1, "drag": [0.2, 0], "over": 0.5},
                             {"at": 1, "up": true}])";
    struct Sample {
        int frame;
        float fromDown, fromPrevious;
    };
    const float perFrame = 0.2f / 30;
    const Sample samples[] = {
        {1, 0, 0},
        {7, 0, 0},
        {8, perFrame, perFrame},
        {22, 0.1f, perFrame},
        {37, 0.2f, perFrame},
        {40, 0.2f, 0},
        {60, 0.2f, 0},
        {61, 0, 0},
    };
    for (bool reAnchor : {false, true}) {
        SCOPED_TRACE(reAnchor ? "re-anchored every frame" : "from the touch-down point");
        Restart();
        LoadSceneJson(test::kInputScene);
        field().reAnchor = reAnchor;
        Play(script);
        int frame = 0;
        for (const Sample& s : samples) {
            while (frame < s.frame) Step(), ++frame;
            float want = reAnchor ? s.fromPrevious : s.fromDown;
            EXPECT_NEAR(TouchField::Horizontal(), want, 1e-4f) << "frame " << frame;
            EXPECT_NEAR(field().drag(), want, 1e-4f) << "frame " << frame;
            EXPECT_EQ(TouchField::Pressed, frame < 61) << "frame " << frame;
        }
    }
}

TEST_F(TouchFieldTest, PhysicsStepsOfTheFrameSeeTheSampledDrag) {
    auto& probe = Find("Counter").AddComponent<SteeringProbe>();
    Play(R"([{"at": 0, "down": [0.2, 0.5]}, {"at": 0.05, "move": [0.5, 0.5]}])");
    Step(10);
    EXPECT_TRUE(probe.pressed);
    EXPECT_NEAR(probe.h, 0.3f, 1e-4f);
}

TEST_F(TouchFieldTest, PressedEndsOnLiftAndOnDeactivationAndTheHintFollows) {
    GameObject& hint = Find("Canvas/Hint");
    Step();
    EXPECT_TRUE(hint.activeSelf()) << "shown while no finger is down";

    input().PointerDown(540, 1200);
    Step();
    EXPECT_TRUE(TouchField::Pressed);
    EXPECT_FALSE(hint.activeSelf());
    input().PointerUp(540, 1200);
    Step();
    EXPECT_FALSE(TouchField::Pressed);
    EXPECT_TRUE(hint.activeSelf());

    // Deactivated while the finger is down: released at once, and the hint
    // goes with the field.
    input().PointerDown(540, 1200);
    input().PointerMove(700, 1200);
    Step(2);
    ASSERT_TRUE(TouchField::Pressed);
    Find("Canvas/Field").SetActive(false);
    EXPECT_FALSE(TouchField::Pressed);
    EXPECT_EQ(TouchField::Horizontal(), 0.0f);
    EXPECT_FALSE(hint.activeSelf());
    // Back while the same finger is still down: not pressed until a new touch.
    Find("Canvas/Field").SetActive(true);
    EXPECT_TRUE(hint.activeSelf());
    input().PointerMove(900, 1200);
    Step();
    EXPECT_FALSE(TouchField::Pressed);
    input().PointerUp(900, 1200);
    input().PointerDown(100, 1200);
    Step(2);
    EXPECT_TRUE(TouchField::Pressed);
}

TEST_F(TouchFieldTest, AHintInsideTheFieldComesBackWithIt) {
    GameObject& hint = world().CreateObject("Hand", &Find("Canvas/Field").transform());
    field().hint = &hint;
    input().PointerDown(540, 1200);
    Step();
    EXPECT_FALSE(hint.activeSelf());
    Find("Canvas/Field").SetActive(false);
    input().PointerUp(540, 1200);
    Step();
    Find("Canvas/Field").SetActive(true);  // shows the hint from inside the activation
    EXPECT_TRUE(hint.activeInHierarchy());
    Step();
    EXPECT_TRUE(hint.activeInHierarchy());
}

TEST_F(TouchFieldTest, AHintUntilTheFirstDragGoesForGood) {
    GameObject& hint = Find("Canvas/Hint");
    field().hintUntilDrag = true;
    // A tap, and a touch that barely moves, bring it back.
    input().PointerDown(540, 1200);
    input().PointerMove(560, 1200);
    Step();
    input().PointerUp(560, 1200);
    Step();
    EXPECT_TRUE(hint.activeSelf());
    // A real drag (a twentieth of the width or more) ends it.
    input().PointerDown(540, 1200);
    input().PointerMove(600, 1200);
    Step();
    input().PointerUp(600, 1200);
    Step();
    EXPECT_FALSE(hint.activeSelf());
    Find("Canvas/Field").SetActive(false);
    Find("Canvas/Field").SetActive(true);
    EXPECT_FALSE(hint.activeSelf()) << "not back with the field";
    EXPECT_TRUE(field().hintRetired());
}

TEST_F(TouchFieldTest, AQuickTapIsSeenForOneFrame) {
    input().PointerDown(540, 1500);
    input().PointerUp(540, 1500);  // same frame: the lift waits for the next
    Step();
    EXPECT_TRUE(TouchField::Pressed);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    Step();
    EXPECT_FALSE(TouchField::Pressed);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST_F(TouchFieldTest, TouchesTakenByControlsDoNotPressTheField) {
    struct Case {
        const char* what;
        float x, y;
        bool coverBlocks;
        bool pressed;
    };
    const Case cases[] = {
        {"on the play button", 540, 560, false, false},
        {"beside the button", 100, 560, false, true},
        {"on the review field", 540, 1360, false, false},
        {"on a picture that lets touches through", 540, 1700, false, true},
        {"on a picture that takes touches", 540, 1700, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Find("Canvas/Menu/Cover").GetComponent<Image>()->raycastTarget = c.coverBlocks;
        input().PointerDown(c.x, c.y);
        Step();
        EXPECT_EQ(TouchField::Pressed, c.pressed);
        input().PointerUp(c.x, c.y);
        Step();
    }
    // A non-interactable button still covers the field.
    play().interactable = false;
    input().PointerDown(540, 560);
    Step();
    EXPECT_FALSE(TouchField::Pressed);
}

TEST_F(TouchFieldTest, StaticsStartFalseInEveryWorld) {
    input().PointerDown(540, 1500);
    Step();
    ASSERT_TRUE(TouchField::Pressed);
    Restart();
    EXPECT_FALSE(TouchField::Pressed);
    EXPECT_EQ(TouchField::Horizontal(), 0.0f);
}

}  // namespace
}  // namespace sr
