// The on-screen joystick: axes from a held finger, clamping, the dead zone,
// release.

#include "input_fixture.h"

namespace sr {
namespace {

// Drives the stick in two ways, by a played script and by raw pointer events, and reads back its
// axes, held state and handle position. Input takes effect in a step, so the tests queue it, step,
// then check. The constructor turns the stick on and the menu and field off. The fixture is built
// anew for each test, so a range or dead zone set in one does not reach the next.
class JoystickTest : public test::InputTest {
protected:
    JoystickTest() {
        Find("Canvas/Menu").SetActive(false);
        Find("Canvas/Field").SetActive(false);
        Find("Canvas/Stick").SetActive(true);
    }
    Joystick& stick() { return *Find("Canvas/Stick").GetComponent<Joystick>(); }
    Vec3 handle() { return Find("Canvas/Stick/Handle").transform().position(); }
};

TEST_F(JoystickTest, ScriptHoldsTheStickThenLetsGo) {
    EXPECT_EQ(stick().RestCenter(), Vec2(540, 500));
    EXPECT_EQ(stick().FullDeflection(), 200.0f);
    // (0.6, -0.8) already has length 1, so it is not shortened: the handle moves 200 * 0.6 = 120
    // px right and 200 * 0.8 = 160 px down from (540, 500).
    Play(R"([{"at": 0, "joystick": [0.6, -0.8], "over": 0.5},
             {"at": 1, "joystick": [1, 1]},
             {"at": 1.5, "joystick": [0, 0]}])");
    Step();
    EXPECT_NEAR(stick().Horizontal(), 0.6f, 1e-5f);
    EXPECT_NEAR(stick().Vertical(), -0.8f, 1e-5f);
    EXPECT_NEAR(handle().x, 540 + 120, 1e-3f);
    EXPECT_NEAR(handle().y, 500 - 160, 1e-3f);

    RunSeconds(0.6f);  // the timed hold ended
    EXPECT_EQ(stick().Direction(), Vec2(0, 0));
    EXPECT_FALSE(stick().isHeld());
    EXPECT_NEAR(handle().x, 540, 1e-3f);
    EXPECT_NEAR(handle().y, 500, 1e-3f);

    RunSeconds(0.5f);  // a full diagonal is shortened to length 1
    EXPECT_NEAR(stick().Horizontal(), 0.70710678f, 1e-5f);
    EXPECT_NEAR(stick().Vertical(), 0.70710678f, 1e-5f);
    RunSeconds(0.5f);
    EXPECT_EQ(stick().Direction(), Vec2(0, 0));
}

TEST_F(JoystickTest, FingerDragsFollowTheRangeAndDeadZone) {
    stick().handleRange = 0.5f;  // full deflection at 100 px
    stick().deadZone = 0.2f;
    struct Case {
        Vec2 to;
        Vec2 want;
    };
    // Offsets from the centre are divided by 100 px. 50 px gives exactly 0.5, so values past the
    // dead zone are not rescaled, and 300 px is cut to 1.
    const Case cases[] = {
        {{590, 500}, {0.5f, 0}},
        {{540, 400}, {0, -1}},
        {{540 + 300, 500}, {1, 0}},
        {{555, 500}, {0, 0}},  // 0.15 is inside the dead zone
    };
    input().PointerDown(540, 500);
    for (const Case& c : cases) {
        input().PointerMove(c.to.x, c.to.y);
        Step();
        EXPECT_NEAR(stick().Horizontal(), c.want.x, 1e-5f) << c.to.x << "," << c.to.y;
        EXPECT_NEAR(stick().Vertical(), c.want.y, 1e-5f) << c.to.x << "," << c.to.y;
    }
    // The last case left the axes at zero, so the stick is deflected again. Deactivation must then
    // clear it without a step.
    input().PointerMove(640, 500);
    Step();
    ASSERT_EQ(stick().Horizontal(), 1.0f);
    Find("Canvas/Stick").SetActive(false);
    EXPECT_EQ(stick().Direction(), Vec2(0, 0));
}

TEST_F(JoystickTest, ATouchOutsideTheStickDoesNotMoveIt) {
    // Where the finger goes down decides who owns it; sliding onto the centre later does not take
    // the stick.
    input().PointerDown(900, 500);
    input().PointerMove(540, 500);
    Step();
    EXPECT_FALSE(stick().isHeld());
    EXPECT_EQ(stick().Direction(), Vec2(0, 0));
}

// The stick's ring is drawn over the play button (PlayBtn, y 460 ... 660, lies
// inside the stick's 300 ... 700): the button takes the touches on it, the
// stick the rest of its ring.
TEST_F(JoystickTest, AButtonBelowTheRingTakesItsTouches) {
    Find("Canvas/Menu").SetActive(true);
    struct Case {
        Vec2 at;
        int clicks;
        bool held;
    };
    for (Case c : {Case{{540, 560}, 1, false}, Case{{700, 470}, 1, false},
                   Case{{540, 350}, 0, true}, Case{{720, 680}, 0, true}}) {
        counter().clicks = 0;
        input().PointerDown(c.at.x, c.at.y);
        Step();
        EXPECT_EQ(stick().isHeld(), c.held) << c.at.x << "," << c.at.y;
        input().PointerUp(c.at.x, c.at.y);
        Step(2);
        EXPECT_EQ(counter().clicks, c.clicks) << c.at.x << "," << c.at.y;
    }
}

}  // namespace
}  // namespace sr
