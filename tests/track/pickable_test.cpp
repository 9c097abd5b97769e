// Pickables: labels and panels, stand-alone pickups, cash piles and the
// template registry.

#include "track/pickable.h"

#include <gtest/gtest.h>

#include "cash/run_scene.h"
#include "engine/ui/sprite_renderer.h"
#include "engine/ui/text.h"

namespace sr {
namespace {

using test::RunTest;

// Adding and multiplying use the first colour, subtracting and dividing the second. The tests
// compare exactly, so these digits have to match the values the panels are given.
const Color kGain{0, 0.7490196f, 0.7490196f, 1};
const Color kLoss{1, 0.3915094f, 0.6719977f, 1};

TEST_F(RunTest, PanelLabelAndColourFollowTheOperation) {
    struct Case {
        MathTypes type;
        int value;
        const char* text;
        Color panel;
    };
    // The sign in the label follows the operation, and a value in the thousands is shortened, so
    // 1500 reads "+1.5K".
    const Case cases[] = {
        {MathTypes::AddCash, 10, "+10", kGain},
        {MathTypes::SubtructCash, 25, "-25", kLoss},
        {MathTypes::MultiplayCash, 3, "x3", kGain},
        {MathTypes::DivideCash, 2,
         "\u00F7"
         "2",
         kLoss},
        {MathTypes::AddCash, 1500, "+1.5K", kGain},
    };
    // The run needs no extra objects; it is loaded for the registry that comes with it, which
    // supplies the template below.
    LoadRun("", 10);
    GameObject* side = PickableManager::Instance->getPickable(PickableTypes::Math);
    ASSERT_NE(side, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case works on its own copy of the template, so no label or colour is carried over
        // from the case before.
        Pickable& p = *Instantiate(*side).GetComponent<Pickable>();
        p.type = c.type;
        p.XValue = c.value;
        // Setup derives the label and colour from type and XValue, so it has to come after both
        // are assigned.
        p.Setup();
        EXPECT_EQ(p.Txt->text, c.text);
        EXPECT_EQ(p.Img->color, c.panel);
    }
}

TEST_F(RunTest, StandAlonePickupsApplyTheirOperationOnce) {
    struct Case {
        const char* type;
        // In order: the operand, the cash before the pickup and the cash expected after it.
        int value, carried, result;
        bool fails;
    };
    // 10 / 3 truncates to 3. Adding 0 changes nothing, yet the pickup must still be used up like
    // the others.
    const Case cases[] = {
        {"AddCash", 50, 10, 60, false},
        {"MultiplayCash", 3, 10, 30, false},
        {"DivideCash", 3, 10, 3, false},
        // Below zero fails; the labelled hand then shows (and holds) 0.
        {"SubtructCash", 30, 10, 0, true},
        {"AddCash", 0, 10, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.value);
        Restart();
        LoadRun(R"({"template": "templates/pickables/math_pickup.json", "name": "Pickup",
                    "position": [0, 0, 5], "set": {":Pickable.type": ")" +
                    std::string(c.type) + R"(", ":Pickable.XValue": )" + std::to_string(c.value) +
                    "}}",
                c.carried);
        GameObject* label = world().FindPath("Pickup/Label");
        ASSERT_NE(label, nullptr);
        // Held before the run so that the label can be seen to go together with the pickup.
        Ref<GameObject> labelRef = label;
        // Both of the player's colliders enter in the same step.
        RunTo(0, 8);
        // An operation applied once per collider would show here: adding 50 twice would give 110
        // instead of 60.
        EXPECT_EQ(hand().totalCash, c.result);
        EXPECT_EQ(failed(), c.fails);
        EXPECT_EQ(world().FindPath("Pickup"), nullptr);
        EXPECT_FALSE(labelRef);
    }
}

TEST_F(RunTest, CashPilesGiveTheirAmountAndAreDestroyed) {
    // An empty pile is worth nothing but is still removed when the player reaches it.
    for (int amount : {0, 25}) {
        SCOPED_TRACE(amount);
        Restart();
        LoadRun(R"({"template": "templates/cash/cash_pile.json", "name": "Pile",
                    "position": [0, 0, 5], "set": {":CashController.totalCash": )" +
                    std::to_string(amount) + "}}",
                10);
        RunSeconds(1);
        RunTo(0, 8);
        EXPECT_EQ(hand().totalCash, 10 + amount);
        EXPECT_FALSE(failed());
        EXPECT_EQ(world().FindPath("Pile"), nullptr);
    }
}

TEST_F(RunTest, AKeptPileIsEmptiedAgainWhileThePlayerStaysInside) {
    // With canDestroy off the pile survives being collected, so it can be filled again during the
    // test.
    LoadRun(R"({"template": "templates/cash/cash_pile.json", "name": "Pile",
                "position": [0, 0, 5],
                "set": {":CashController.totalCash": 30, ":Pickable.canDestroy": false}})",
            10);
    // The run ends at the pile's own position, so the player is still inside it for the next
    // checks.
    RunTo(0, 5);
    CashController& pile = *Find("Pile").GetComponent<CashController>();
    EXPECT_EQ(hand().totalCash, 40);
    // Collecting moves the money: 10 + 30 in the hand and 0 left on the pile. If the pile kept its
    // amount, the hand would go on growing while the player stands there.
    EXPECT_EQ(pile.totalCash, 0);
    RunSeconds(0.5f);
    EXPECT_EQ(hand().totalCash, 40);  // nothing more while it is empty

    pile.totalCash = 20;  // money lands on it while the player stands there
    RunSeconds(0.1f);
    // 40 + 20, taken although the player never left and entered again.
    EXPECT_EQ(hand().totalCash, 60);
    EXPECT_EQ(pile.totalCash, 0);
    EXPECT_NE(world().FindPath("Pile"), nullptr);

    PlaceAt(0, 20);  // gone: new money stays on the pile
    // The steps let physics notice that the player has left before new money is put down;
    // otherwise the pile might still be collected.
    Step(2);
    pile.totalCash = 15;
    RunSeconds(0.2f);
    EXPECT_EQ(hand().totalCash, 60);
    EXPECT_EQ(pile.totalCash, 15);
}

TEST_F(RunTest, ASecondRegistryDestroysItselfAndLookupsGoToTheFirst) {
    // This registry maps Math to a different template from the scene's own, so the name of the
    // template returned tells which registry answered.
    LoadRun(R"({"name": "Other", "components": [{"type": "PickableManager", "pickableData": [
                 {"Type": "Math", "obj": {"template": "templates/pickables/math_pickup.json"}}]}]})",
            10);
    Step();
    EXPECT_EQ(world().FindPath("Other"), nullptr);
    ASSERT_TRUE(PickableManager::Instance);
    // Comparing addresses shows that the surviving instance is the scene's manager itself and not
    // a replacement with the same entries.
    EXPECT_EQ(&PickableManager::Instance->gameObject(), &Find("PickableManager"));
    EXPECT_TRUE(PickableManager::Instance->gameObject().keptAcrossLoads());
    EXPECT_EQ(PickableManager::Instance->getPickable(PickableTypes::Math)->name, "MathSide");
}

TEST_F(RunTest, ALateRegistryIsFoundBySearch) {
    // A stack asking before any manager registered itself finds none; walls
    // ask again later and find the scene's manager.
    LoadRun("", 10);
    // Clearing the pointer leaves the manager in the scene but unregistered, so setInstance can
    // only succeed by searching for it.
    PickableManager::Instance = nullptr;
    PickableManager::setInstance();
    ASSERT_TRUE(PickableManager::Instance);
    EXPECT_EQ(PickableManager::Instance->getPickable(PickableTypes::Help)->name, "Help");
}

TEST_F(RunTest, RegistryContentIsChecked) {
    struct Case {
        const char* data;
        const char* message;
    };
    // The first three entries give a kind a template without the component that kind requires. In
    // the last both templates are valid, and the second entry is refused because its kind is
    // already taken.
    const Case cases[] = {
        {R"([{"Type": "Math", "obj": {"template": "templates/pickables/gambling_side.json"}}])",
         "a math wall side needs a Pickable"},
        {R"([{"Type": "Dice", "obj": {"template": "templates/pickables/math_side.json"}}])",
         "a gambling object needs a GamblingObj"},
        {R"([{"Type": "Help", "obj": {"template": "templates/cash/bill.json"}}])",
         "the help hint needs an Animator"},
        {R"([{"Type": "Math", "obj": {"template": "templates/pickables/math_side.json"}},
             {"Type": "Math", "obj": {"template": "templates/pickables/math_side.json"}}])",
         "kind Math is already entry 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            LoadSceneJson(R"({"objects": [{"name": "R", "components": [
                {"type": "PickableManager", "pickableData": )" +
                          std::string(c.data) + "}]}]}");
            ADD_FAILURE() << "loaded";
        } catch (const ContentError& e) {
            EXPECT_NE(e.message().find(c.message), std::string::npos) << e.what();
            // A match of rfind at position 0 means the path starts with this prefix. The rest is
            // left open because the entry index and field differ between cases.
            EXPECT_EQ(e.jsonPath().rfind("/objects/0/components/0/pickableData/", 0), 0u)
                << e.what();
        }
    }
}

}  // namespace
}  // namespace sr
