// The cash stack: bills per amount, the label count, the arithmetic of gates,
// the pile layout, pooling, bottom removal and bills flying in from the hand.

#include "cash/cash_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>
#include <vector>

#include "cash/run_scene.h"
#include "engine/physics/physics.h"
#include "engine/ui/text.h"

namespace sr {
namespace {

class CashStackTest : public test::RunTest {
protected:
    // A stack beside the track; `fields` are extra CashController fields
    // (",\"Ratio\": 3"). The scale curve is linear.
    CashController& LoadPile(const std::string& fields, Vec3 at = {3, 0, 0}) {
        // The extra fields are pasted straight after ScaleBehavior, which is why they must begin
        // with a comma. The 10 at the end is the cash in the player's hand, not in the pile; the
        // pile starts with no cash unless a test sets it.
        LoadRun(R"({"name": "Pile", "position": [)" + std::to_string(at.x) + "," +
                    std::to_string(at.y) + "," + std::to_string(at.z) +
                    R"(], "components": [{"type": "CashController",
                    "CashPrefeb": {"template": "templates/cash/bill.json"},
                    "ScaleBehavior": {"linear": [0, 0, 1, 1]})" +
                    fields + "}]}",
                10);
        return pile();
    }
    // Looked up on each call because a restart replaces the world, and a pointer kept from before
    // it would dangle.
    CashController& pile() { return *Find("Pile").GetComponent<CashController>(); }
    // The label belongs to the player's hand stack, so tests that read it change the hand and not
    // the pile.
    std::string label() { return Find("Player/Label").GetComponent<Text>()->text; }
};

TEST_F(CashStackTest, BillsFollowTheAmountByRatioUpToTheLimit) {
    struct Case {
        int cash, ratio, limit, bills;
    };
    // Bills are whole multiples of the ratio, cut off at the limit: 14 at ratio 5 gives 2, and
    // 6000 at ratio 5 would give 1200 but stops at 1000. Amounts below one ratio, and negative
    // ones, give none.
    const Case cases[] = {{0, 5, 1000, 0},       {-20, 5, 1000, 0}, {4, 5, 1000, 0},
                          {5, 5, 1000, 1},       {9, 5, 1000, 1},   {14, 5, 1000, 2},
                          {6000, 5, 1000, 1000}, {10, 3, 1000, 3},  {100, 1, 7, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cash << " cash at ratio " << c.ratio);
        Restart();
        // At this speed a 1/60 s frame may add ceil(40 / 60 / 0.02) = 34 bills, so even 1000 fit
        // well inside 2 s. At the default speed about 100 would have arrived.
        CashController& p = LoadPile(",\"speed\": 40, \"Ratio\": " + std::to_string(c.ratio) +
                                     ", \"MaxCashLimit\": " + std::to_string(c.limit));
        p.totalCash = c.cash;
        RunSeconds(2);
        EXPECT_EQ(p.DesireCashInHand, c.bills);
        EXPECT_EQ(p.TotalCashObjOnHand, c.bills);
        ASSERT_EQ(p.AllCash.size(), size_t(c.bills));
        for (auto& bill : p.AllCash) {
            ASSERT_TRUE(bill);
            EXPECT_TRUE(bill->activeInHierarchy());
            EXPECT_EQ(bill->transform().parent(), &p.transform());
        }
        // Nothing has been removed yet, so the number of bills ever made equals the number on the
        // stack.
        EXPECT_EQ(p.totalPoolCash, c.bills);
    }
}

TEST_F(CashStackTest, BillsArriveAtTheStepRateNotAllAtOnce) {
    CashController& p = LoadPile("");
    // 5000 at ratio 5 asks for 1000 bills, far more than a second can deliver, so the counts below
    // measure the rate and not the target.
    p.totalCash = 5000;
    Step();
    EXPECT_EQ(p.TotalCashObjOnHand, 1);  // ceil(dt * speed / 0.02) = 1 per step
    RunSeconds(1);
    EXPECT_GT(p.TotalCashObjOnHand, 20);
    EXPECT_LE(p.TotalCashObjOnHand, 51);
    p.totalCash = 0;
    RunSeconds(0.2f);  // removal runs at up to 100 a second and more per long frame
    EXPECT_LT(p.TotalCashObjOnHand, 30);
}

TEST_F(CashStackTest, LabelCountsToTheAmountRoundingHalfToEven) {
    // At 48 frames a second the count advances by exactly 1/16 a frame, so the
    // halves are exact: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, ...
    options.frameTime = 1.0f / 48.0f;
    // The new frame time takes hold with the restart, so it has to be set before it.
    Restart();
    LoadRun("", 0);
    EXPECT_EQ(label(), "$0");
    hand().totalCash = 8;
    std::vector<std::string> shown;
    // After frame k the count stands at 8 * k / 16. Frame 3 gives 1.5 and shows $2, frame 5 gives
    // 2.5 and also shows $2, frame 7 gives 3.5 and shows $4. Frame 16 reaches 8, and frame 17
    // shows that it stays there.
    for (int i = 0; i < 17; ++i) {
        Step();
        shown.push_back(label());
    }
    const std::vector<std::string> expected = {"$0", "$1", "$2", "$2", "$2", "$3", "$4", "$4", "$4",
                                               "$5", "$6", "$6", "$6", "$7", "$8", "$8", "$8"};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(hand().tempCash, 8);

    // A new target during a count keeps its start and progress: 0 -> 100 for
    // four frames, then 200 from there: 200 * 5/16 = 62.5 shows 62.
    hand().Reset(0);
    hand().totalCash = 100;
    Step(4);
    // Four frames are 4/16 of the way, so 100 shows as $25.
    EXPECT_EQ(label(), "$25");
    hand().totalCash = 200;
    Step();
    EXPECT_EQ(label(), "$62");
    RunSeconds(1);
    EXPECT_EQ(label(), "$200");

    // Negative amounts are set back to 0 and shown as 0.
    hand().totalCash = -40;
    Step();
    // The amount is corrected within one step, while the label still has to count down, which is
    // why it is read a second later.
    EXPECT_EQ(hand().totalCash, 0);
    RunSeconds(1);
    EXPECT_EQ(label(), "$0");
    EXPECT_EQ(hand().TotalCashObjOnHand, 0);
}

TEST_F(CashStackTest, ResetShowsTheAmountAtOnceAndLeavesModesOff) {
    CashController& p = LoadPile("");
    p.IsBettitng = p.RemoveFromBottom = true;
    hand().Reset(1234);
    // No step runs between Reset and these checks, so the label is written by the call itself and
    // does not count up.
    EXPECT_EQ(label(), "$1234");
    EXPECT_EQ(hand().totalCash, 1234);
    EXPECT_EQ(hand().tempCash, 1234);
    // The stack is empty right after a reset; the bills for 1234 come later, step by step.
    EXPECT_EQ(hand().TotalCashObjOnHand, 0);
    p.Reset(0);
    EXPECT_FALSE(p.IsBettitng);
    EXPECT_FALSE(p.RemoveFromBottom);
    EXPECT_EQ(p.BC.get(), nullptr);  // this pile has no box of its own
}

TEST_F(CashStackTest, ActionAppliesOneStepAndFailsAtZeroOrBelow) {
    struct Case {
        int cash;
        MathTypes type;
        int value, result;
        bool fails;
    };
    // The result is worked out in whole numbers, and the run fails when it is 0 or less, whichever
    // operation led there.
    const Case cases[] = {
        {5, MathTypes::AddCash, 3, 8, false},
        {10, MathTypes::SubtructCash, 10, 0, true},
        {10, MathTypes::MultiplayCash, 0, 0, true},
        {10, MathTypes::DivideCash, 3, 3, false},
        {7, MathTypes::DivideCash, 2, 3, false},
        {-7, MathTypes::DivideCash, 2, -3, true},  // truncates toward zero
        {0, MathTypes::AddCash, 0, 0, true},       // unchanged still checks
        // Overflow saturates rather than wrapping into a negative amount.
        {2000000000, MathTypes::MultiplayCash, 2, INT_MAX, false},
        {2000000000, MathTypes::AddCash, 2000000000, INT_MAX, false},
        {-2000000000, MathTypes::SubtructCash, 2000000000, INT_MIN, true},
        // A divisor of 0 is refused (content never has one); the amount stays.
        {10, MathTypes::DivideCash, 0, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cash << " " << EnumName(c.type) << " " << c.value);
        // A failed run must not carry over into the next row, so each one starts in a new world.
        Restart();
        LoadRun("", c.cash);
        hand().Action(c.type, c.value);
        // Read before the step, because a step sets a negative amount such as -3 back to 0. The
        // failure is looked for after it.
        EXPECT_EQ(hand().totalCash, c.result);
        Step();
        EXPECT_EQ(failed(), c.fails);
    }
}

TEST_F(CashStackTest, EachBillTakesTheNextCellOfThePile) {
    CashController& p =
        LoadPile(R"(, "rows": 3, "col": 2, "rowDist": 0.5, "colDist": 0.3, "HeightPerCash": 0.1)");
    // Offsets centre the grid: x by (3 - 1) * 0.5 / 2, z by (2 - 1) * 0.3 / 2.
    for (int k = 0; k < 8; ++k) {
        // Bill k takes x from k % 3, z from k % 2 and its layer from k / 6. Bill 4 stands at x 0,
        // z -0.15 on the ground layer. Bill 6 is back in the cell of bill 0 but one layer up, at
        // 0.1. The first six bills fill six different cells.
        SCOPED_TRACE(k);
        // Five more cash at the default ratio of 5 brings exactly one bill per round, so the last
        // entry in the list is always bill k.
        p.totalCash = 5 * (k + 1);
        RunSeconds(0.1f);
        ASSERT_EQ(p.AllCash.size(), size_t(k + 1));
        Transform& bill = p.AllCash.back()->transform();
        Vec3 at = bill.localPosition();
        // Bills lie slightly untidy: x may be off by 0.02 either way, z by -0.05 to 0.08, and the
        // turn lies between 80 and 99 degrees. The height has no such play and must match.
        EXPECT_NEAR(at.x, 0.5f * float(k % 3) - 0.5f, 0.02f + 1e-4f);
        EXPECT_FLOAT_EQ(at.y, 0.1f * float(k / 6));
        EXPECT_GE(at.z, 0.3f * float(k % 2) - 0.15f - 0.05f - 1e-4f);
        EXPECT_LE(at.z, 0.3f * float(k % 2) - 0.15f + 0.08f + 1e-4f);
        float yaw = bill.localEulerAngles().y;
        EXPECT_GE(yaw, 80 - 0.01f);
        EXPECT_LE(yaw, 99 + 0.01f);
    }
    // Lowering removes the newest bill: it drops away and leaves the list at once.
    GameObject* newest = p.AllCash.back().get();
    // With eight bills in the list, index 6 is the one just below the newest and must become the
    // last.
    GameObject* before = p.AllCash[6].get();
    p.totalCash -= 5;
    Step(2);
    ASSERT_EQ(p.AllCash.size(), 7u);
    EXPECT_EQ(p.AllCash.back().get(), before);
    EXPECT_TRUE(newest->activeInHierarchy());
    EXPECT_EQ(newest->transform().parent(), nullptr);  // falling on its own
    EXPECT_NE(newest->GetComponent<Rigidbody>(), nullptr);
}

// A pile taller than MaxPileHeight spreads into a brick of 2x2, 3x3 or 4x4
// footprints and gathers back into its column as the amount falls; the bills
// stay one per Ratio units, each in a cell of its own, and a stack emptied
// from the bottom (stood on) stays one column.
TEST_F(CashStackTest, ATallPileSpreadsIntoABrickAndGathersBack) {
    CashController& p = LoadPile(
        R"(, "speed": 100, "rowDist": 0.3, "colDist": 0.5, "HeightPerCash": 0.02, "MaxPileHeight": 1)");
    auto top = [&] {
        float y = 0;
        for (const Ref<GameObject>& b : p.AllCash)
            y = std::max(y, b->transform().localPosition().y);
        return y;
    };
    auto cells = [&] {
        std::set<std::pair<int, int>> xz;
        for (const Ref<GameObject>& b : p.AllCash) {
            Vec3 at = b->transform().localPosition();
            // Half steps: the cells of an even brick sit half a step off the middle.
            xz.insert({int(std::lround(at.x / 0.15f)), int(std::lround(at.z / 0.25f))});
        }
        return xz.size();
    };
    struct Case {
        int cash;
        size_t cells;  // the footprint's cells
        float top;     // the top bill's height
    };
    // 50 layers fit under 1; the widest brick (4x4) takes what is left.
    for (Case c : {Case{200, 1, 0.78f}, Case{400, 4, 0.38f}, Case{1500, 9, 0.66f},
                   Case{3500, 16, 0.86f}, Case{5000, 16, 1.24f}, Case{60, 1, 0.22f}}) {
        SCOPED_TRACE(c.cash);
        p.totalCash = c.cash;
        RunSeconds(1.5f);
        ASSERT_EQ(p.AllCash.size(), size_t(c.cash / 5));
        EXPECT_NEAR(top(), c.top, 1e-3f);
        EXPECT_EQ(cells(), c.cells);
    }
    p.RemoveFromBottom = true;
    p.totalCash = 4000;
    RunSeconds(1.5f);
    EXPECT_EQ(cells(), 1u) << "one column to stand on";
    EXPECT_NEAR(top(), 0.02f * 799, 1e-3f);
}

TEST_F(CashStackTest, BottomRemovalLeavesTheOldestBillOnTheTrack) {
    CashController& p = LoadPile(R"(, "HeightPerCash": 0.1)", {3, 0.5f, 0});
    p.totalCash = 15;
    RunSeconds(0.5f);
    ASSERT_EQ(p.AllCash.size(), 3u);
    // The list runs from oldest to newest, so index 0 is the bottom bill. Both pointers are taken
    // now because removal shifts the list.
    GameObject* bottom = p.AllCash[0].get();
    GameObject* second = p.AllCash[1].get();
    p.RemoveFromBottom = true;
    p.totalCash = 10;
    Step(2);
    ASSERT_EQ(p.AllCash.size(), 2u);
    EXPECT_EQ(p.AllCash[0].get(), second);
    // The bottom is measured at the height the pile was placed at, 0.5, and not at the ground.
    EXPECT_FLOAT_EQ(p.BottomPosition, 0.5f);
    RunSeconds(3);
    // Left behind: detached, active, its added body gone, never handed out again.
    EXPECT_TRUE(bottom->activeInHierarchy());
    EXPECT_EQ(bottom->transform().parent(), nullptr);
    EXPECT_EQ(bottom->GetComponent<Rigidbody>(), nullptr);
    p.totalCash = 15;
    RunSeconds(0.5f);
    EXPECT_EQ(p.AllCash.size(), 3u);
    // Three bills were made first and a fourth replaces the one left on the track. That one still
    // counts as made but cannot be reused, or the count would have stayed at 3.
    EXPECT_EQ(p.totalPoolCash, 4);
    for (auto& b : p.AllCash) EXPECT_NE(b.get(), bottom);
}

TEST_F(CashStackTest, RemovedBillsReturnToThePoolOnlyOnceDeactivated) {
    // Both ways of removing play an animation first, so the same pooling rule is checked for
    // falling and for shrinking bills.
    for (bool betting : {false, true}) {
        SCOPED_TRACE(betting ? "shrinking (betting)" : "dropping");
        Restart();
        CashController& p = LoadPile("");
        p.totalCash = 15;
        RunSeconds(0.5f);
        ASSERT_EQ(p.totalPoolCash, 3);
        std::vector<GameObject*> first;
        // These pointers are kept to tell reused bills from new ones by identity.
        for (auto& b : p.AllCash) first.push_back(b.get());

        p.IsBettitng = betting;
        p.totalCash = 0;
        Step(3);
        EXPECT_EQ(p.TotalCashObjOnHand, 0);
        EXPECT_TRUE(p.AllCash.empty());
        // The bills have left the list but are still visible. Handing them out now would pull them
        // out of their animation.
        for (GameObject* b : first) EXPECT_TRUE(b->activeInHierarchy());  // still animating

        // Wanted again while the removed ones still play: fresh bills.
        p.totalCash = 15;
        RunSeconds(0.3f);
        EXPECT_EQ(p.TotalCashObjOnHand, 3);
        // Three bills are still playing and three new ones were made, so six exist in all.
        EXPECT_EQ(p.totalPoolCash, 6);
        for (auto& b : p.AllCash)
            EXPECT_EQ(std::find(first.begin(), first.end(), b.get()), first.end());

        // Once they are deactivated the pool hands them out again.
        RunSeconds(2);
        for (GameObject* b : first) {
            EXPECT_FALSE(b->activeInHierarchy());
            // A falling bill was detached, so it has to be back under the pile before it can be
            // handed out again.
            EXPECT_EQ(b->transform().parent(), &p.transform());
        }
        p.totalCash = 30;
        RunSeconds(1);
        EXPECT_EQ(p.TotalCashObjOnHand, 6);
        // 30 cash needs six bills, and exactly six exist: three on the stack and three resting.
        // The count stays at 6 because none had to be made.
        EXPECT_EQ(p.totalPoolCash, 6);
        // Bills removed by shrinking come back at full size; without that, reused ones would be
        // too small to see.
        for (auto& b : p.AllCash) EXPECT_EQ(b->transform().localScale(), Vec3(1, 1, 1));
    }
}

TEST_F(CashStackTest, AimingStacksThrowNewBillsFromTheHandOrTheirThrowPoint) {
    struct Case {
        const char* name;
        const char* fields;
        Vec3 from;
    };
    // The player stands at the origin; its hand stack is at (0, 1, 0.45).
    const Case cases[] = {
        {"from the hand", R"(, "CanAim": true)", {0, 1, 0.45f}},
        {"from the throw point",
         R"(, "CanAim": true, "throwPosition": "Thrower:Transform")",
         {-3, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        LoadRun(std::string(R"({"name": "Thrower", "position": [-3, 2, 1]},
            {"name": "Pile", "position": [3, 0, 5], "components": [{"type": "CashController",
             "CashPrefeb": {"template": "templates/cash/bill.json"},
             "ScaleBehavior": {"linear": [0, 0, 1, 1]})") +
                    c.fields + "}]}",
                10);
        CashController& p = pile();
        p.totalCash = 5;
        Step();
        ASSERT_EQ(p.AllCash.size(), 1u);
        cashObj* bill = p.AllCash[0]->GetComponent<cashObj>();
        ASSERT_NE(bill, nullptr);
        Vec3 start = bill->obj->transform().position();
        Vec3 target = bill->transform().position();
        // One frame in: 2 * dt of the way from the start.
        Vec3 expected = c.from + (target - c.from) * (2.0f / 60.0f);
        EXPECT_NEAR(start.x, expected.x, 1e-3f);
        EXPECT_NEAR(start.y, expected.y, 1e-3f);
        EXPECT_NEAR(start.z, expected.z, 1e-3f);
        EXPECT_FALSE(bill->collider->isTrigger());
        RunSeconds(0.6f);
        EXPECT_NEAR(math::Distance(bill->obj->transform().position(), target), 0, 1e-4f);
        EXPECT_NEAR(bill->transform().localScale().x, 1, 1e-5f);
    }
}

TEST_F(CashStackTest, ADeactivatedStackFreezesAndResumesWhenActivated) {
    CashController& p = LoadPile("");
    p.totalCash = 50;
    Step(4);
    // 50 cash asks for ten bills, and four steps bring only some of them, so the stack is stopped
    // in the middle of filling.
    int shown = p.TotalCashObjOnHand;
    p.gameObject().SetActive(false);
    RunSeconds(1);
    EXPECT_EQ(p.TotalCashObjOnHand, shown);
    p.gameObject().SetActive(true);
    RunSeconds(1);
    // The amount was kept while the stack was inactive, so it fills up to 50 / 5 = 10 without
    // being set again.
    EXPECT_EQ(p.TotalCashObjOnHand, 10);
}

TEST_F(CashStackTest, ContentMistakesNameTheFileAndField) {
    struct Case {
        const char* fields;
        const char* path;
    };
    // Each row breaks one field and gives the JSON path the error must carry, so that an author
    // can find the mistake in the file.
    const Case cases[] = {
        {R"("Ratio": 0)", "/objects/0/components/0/Ratio"},
        {R"("rows": 0)", "/objects/0/components/0/rows"},
        {R"("col": -1)", "/objects/0/components/0/col"},
        {R"("Ratio": 5, "ScaleBehavior": [])", "/objects/0/components/0/ScaleBehavior"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // The valid curve is added only when the row brings none of its own. Otherwise the object
        // would hold the key twice, and the bad curve might not be the one that is read.
        std::string scene =
            R"({"objects": [{"name": "Pile", "components": [{"type": "CashController",
            "CashPrefeb": {"template": "templates/cash/bill.json"}, )" +
            std::string(c.fields) +
            (std::string(c.fields).find("ScaleBehavior") == std::string::npos
                 ? R"(, "ScaleBehavior": {"linear": [0, 0, 1, 1]})"
                 : "") +
            "}]}]}";
        try {
            LoadSceneJson(scene);
            // Reached only when the broken scene loads without an error; without this line such a
            // row would pass silently.
            ADD_FAILURE() << "loaded";
        } catch (const ContentError& e) {
            EXPECT_NE(e.file().find("scene"), std::string::npos) << e.what();
            EXPECT_EQ(e.jsonPath(), c.path) << e.what();
        }
    }
    // The mistake inside a template instance's "set" is caught too.
    try {
        // The value comes from the override and not from the template's own file, so it has to be
        // checked after the two are combined. Here the message is compared, not the path.
        LoadSceneJson(R"({"objects": [{"template": "templates/cash/cash_pile.json",
                          "set": {":CashController.Ratio": 0}}]})");
        ADD_FAILURE() << "loaded";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("Ratio must be at least 1"), std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace sr
