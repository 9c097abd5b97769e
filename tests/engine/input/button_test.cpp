// Buttons pressed as a player would: through the input script and raw touches.

#include "input_fixture.h"

namespace sr {
namespace {

// Checks when a press counts as a click and which control receives a touch or typed text. Input
// comes either from a script handed to the ScriptPlayer or from direct pointer calls, and the
// tests look at the outcome only after advancing frames. Results are read from the scene's
// Counter, from listeners and from the static TouchField::Pressed.
class ButtonTest : public test::InputTest {};

TEST_F(ButtonTest, ScriptPressRunsContentCallsAndListeners) {
    int listened = 0;
    play().onClick.AddListener([&] { ++listened; });
    Play(R"([{"at": 0.5, "press": "Canvas/Menu/PlayBtn"}])");
    RunSeconds(0.45f);
    EXPECT_EQ(counter().clicks, 0);
    RunSeconds(0.1f);
    EXPECT_EQ(counter().clicks, 1);
    EXPECT_EQ(listened, 1);
    EXPECT_FALSE(TouchField::Pressed) << "the button took the touch";
    Step(3);
    EXPECT_EQ(counter().clicks, 1);
    EXPECT_TRUE(world().Service<ScriptPlayer>().finished());
}

TEST_F(ButtonTest, PressOnAnUnavailableButtonDoesNothing) {
    struct Case {
        const char* what;
        void (*prepare)(GameObject& btn);
    };
    const Case cases[] = {
        {"inactive", [](GameObject& b) { b.SetActive(false); }},
        {"inside an inactive screen", [](GameObject& b) { b.parent()->SetActive(false); }},
        {"not interactable", [](GameObject& b) { b.GetComponent<Button>()->interactable = false; }},
        {"button disabled", [](GameObject& b) { b.GetComponent<Button>()->SetEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        LoadSceneJson(test::kInputScene);
        c.prepare(Find("Canvas/Menu/PlayBtn"));
        Play(R"([{"at": 0, "press": "Canvas/Menu/PlayBtn"}])");
        // Pressed is read after the first frame because a quick tap shows there for one frame
        // only.
        Step();
        EXPECT_FALSE(TouchField::Pressed) << "the tap must not reach the touch field";
        Step(2);
        EXPECT_EQ(counter().clicks, 0);
        // Pressing an unavailable button is no script error, unlike a path with no object or no
        // Button.
        EXPECT_TRUE(world().Service<ScriptPlayer>().error().empty());
    }
}

// PlayBtn covers x 340 to 740 and y 460 to 660, and script points are fractions of 1080 x 1920. So
// [0.5, 0.29] is about (540, 557), inside; y 0.6 is 1152, above the button; y 0.1 is 192, below
// it.
TEST_F(ButtonTest, ATapMustStartAndEndOnTheSameAvailableButton) {
    struct Case {
        const char* what;
        const char* script;
        int clicks;
    };
    const Case cases[] = {
        {"down and up inside", R"([{"at": 0, "down": [0.5, 0.29]}, {"at": 0.1, "up": true}])", 1},
        {"slides within the button",
         R"([{"at": 0, "down": [0.45, 0.29]}, {"at": 0.05, "move": [0.55, 0.3]}, {"at": 0.1, "up": true}])",
         1},
        {"lifted outside", R"([{"at": 0, "down": [0.5, 0.29]}, {"at": 0.1, "up": [0.5, 0.6]}])", 0},
        {"slid onto it from outside",
         R"([{"at": 0, "down": [0.5, 0.1]}, {"at": 0.05, "move": [0.5, 0.29]}, {"at": 0.1, "up": true}])",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        LoadSceneJson(test::kInputScene);
        Play(c.script);
        RunSeconds(0.3f);
        EXPECT_EQ(counter().clicks, c.clicks);
    }
}

TEST_F(ButtonTest, DeactivatedWhileHeldTheLiftDoesNothing) {
    input().PointerDown(540, 560);
    Step();
    EXPECT_TRUE(play().isPressed());
    EXPECT_EQ(play().tint(), play().pressedColor);
    // Going inactive must drop the hold. The button is back before the lift, at the same spot, so
    // a hold that survived would count as a click.
    Find("Canvas/Menu").SetActive(false);
    Step();
    Find("Canvas/Menu").SetActive(true);
    input().PointerUp(540, 560);
    Step();
    EXPECT_EQ(counter().clicks, 0);
}

TEST_F(ButtonTest, TheTopmostButtonTakesTheTap) {
    // The buttons share the centre (540, 960); Under reaches up to y 1460, A to 1260 and B to
    // 1110. Low's sortingOrder of -1 puts it beneath Popup, and B lies over A as the later
    // sibling. The tap at 960 lands on Icon, which has no Button, so its parent B gets the click.
    LoadSceneJson(R"({"objects": [
      {"name": "Low", "components": [{"type": "Canvas", "sortingOrder": -1}, {"type": "RectTransform"}],
       "children": [{"name": "Under", "components": [
          {"type": "RectTransform", "sizeDelta": [1000, 1000]}, {"type": "Button"}]}]},
      {"name": "Popup", "components": [{"type": "Canvas"}, {"type": "RectTransform"}],
       "children": [
         {"name": "A", "components": [{"type": "RectTransform", "sizeDelta": [600, 600]}, {"type": "Button"}]},
         {"name": "B", "components": [{"type": "RectTransform", "sizeDelta": [300, 300]}, {"type": "Button"}],
          "children": [{"name": "Icon", "components": [
            {"type": "RectTransform", "sizeDelta": [100, 100]}, {"type": "Image", "raycastTarget": true}]}]}]}]})");
    std::string clicked;
    for (const char* path : {"Low/Under", "Popup/A", "Popup/B"})
        Find(path).GetComponent<Button>()->AddListener([&clicked, path] { clicked += path; });
    struct Case {
        float x, y;
        const char* want;
    };
    for (Case c :
         {Case{540, 960, "Popup/B"}, Case{540, 1200, "Popup/A"}, Case{540, 1400, "Low/Under"}}) {
        clicked.clear();
        input().PointerDown(c.x, c.y);
        input().PointerUp(c.x, c.y);
        // Down and up arrive in the same frame and the lift waits for the next, so a click takes
        // two steps.
        Step(2);
        EXPECT_EQ(clicked, c.want) << "tap at " << c.y;
    }
}

TEST_F(ButtonTest, TypingGoesToTheTappedInputField) {
    Play(R"([{"at": 0, "type": "lost"},
             {"at": 0.1, "tap": [0.5, 0.7083]},
             {"at": 0.2, "type": "Great game, five stars"},
             {"at": 0.3, "tap": [0.5, 0.9]},
             {"at": 0.4, "type": "after leaving"}])");
    RunSeconds(0.6f);
    auto& review = *Find("Canvas/Review").GetComponent<InputField>();
    // The limit of 10 keeps exactly "Great game", space included, and the whole text event raises
    // onValueChanged once, not once a character.
    EXPECT_EQ(review.text(), "Great game");
    EXPECT_EQ(counter().changes, 1);
    EXPECT_FALSE(review.isFocused());
}

// The enter key ends the typing: what comes before the line break is typed,
// what comes after goes nowhere.
TEST_F(ButtonTest, ALineBreakEndsTheTyping) {
    Play(R"([{"at": 0.1, "tap": [0.5, 0.7083]},
             {"at": 0.2, "type": "ok\nlost"},
             {"at": 0.3, "type": "lost too"}])");
    RunSeconds(0.5f);
    auto& review = *Find("Canvas/Review").GetComponent<InputField>();
    EXPECT_EQ(review.text(), "ok");
    EXPECT_FALSE(review.isFocused());
}

}  // namespace
}  // namespace sr
