// The running character's costumes by carried cash, on the real runner of the
// game scene: the steps, both ways, the effect, the variants in turn, and the
// content checks.

#include "store/coustume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/fx/particle_system.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "game/data/game_data.h"
#include "support/game_scene.h"

namespace sr::test {
namespace {

TEST(CostumeSteps, CashPicksTheStep) {
    struct Case {
        int carried, maxCash, costumes, index;
    };
    const Case cases[] = {
        {0, 400, 4, 0},          {99, 400, 4, 0},  {100, 400, 4, 1}, {199, 400, 4, 1},
        {250, 400, 4, 2},        {399, 400, 4, 3}, {400, 400, 4, 4}, {5000, 400, 4, 4},
        {-50, 400, 4, 0},        {10, 3, 4, 0},    {10, 400, 0, 0},  {7, 4, 4, 4},
        {2147483647, 600, 4, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CoustumeController::StepIndex(c.carried, c.maxCash, c.costumes), c.index)
            << c.carried << " of " << c.maxCash << " over " << c.costumes;
}

class CostumeTest : public GameSceneTest {
protected:
    CostumeTest() {
        GameData::IsRated(1);
        Play();
    }
    CoustumeController& costumes() { return *player().GetComponent<CoustumeController>(); }
    // The objects of the character's outfits that are showing now.
    std::vector<std::string> Showing() {
        std::vector<std::string> out;
        if (Find("Player/Model").activeSelf()) out.push_back("Casual/A");
        for (const char* c : {"Casual", "Sporty", "Business", "Tycoon"})
            for (const char* v : {"A", "B"}) {
                const std::string path = std::string("Player/Costumes/") + c + "/" + v;
                if (world().FindPath(path) && Find(path).activeSelf())
                    out.push_back(std::string(c) + "/" + v);
            }
        return out;
    }
    int Effects() {
        int n = 0;
        for (const ParticlePlay& p : world().Service<ParticleService>().plays())
            if (p.path.find("Player/magic") != std::string::npos) ++n;
        return n;
    }
    // The effect has a cool-down of 0.5 s between spawns.
    void Carry(int cash) {
        hand().totalCash = cash;
        RunSeconds(0.6f);
    }
};

// As the cash drains (or grows) the outfits read as one direction: their
// shirts, costume by costume and variant by variant in the order the cash
// climbs, run one way round the colour wheel (blue to crimson), no two alike.
// Whichever variant each step shows, the sequence keeps that direction.
TEST_F(CostumeTest, TheShirtsRunOneWayRoundTheColourWheel) {
    auto hue = [](Color c) {
        const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
        const float d = mx - mn;
        if (d <= 0.05f) return -1000.0f;  // grey: no direction at all
        float h = mx == c.r   ? 60 * (c.g - c.b) / d
                  : mx == c.g ? 60 * (c.b - c.r) / d + 120
                              : 60 * (c.r - c.g) / d + 240;
        if (h < 0) h += 360;
        return h > 230 ? h - 360 : h;  // past blue: counted on from red downwards
    };
    std::vector<std::pair<std::string, float>> shirts;
    for (const Ref<Coustume>& costume : costumes().Cloths)
        for (const Coustume_Types& variant : costume->Combinations)
            for (const Ref<GameObject>& part : variant.Parts) {
                auto* body = part->GetComponent<SkinnedMeshRenderer>();
                ASSERT_TRUE(body && !body->sharedMaterials.empty()) << part->Path();
                const Material& m = *body->sharedMaterials.front();
                ASSERT_TRUE(m.HasProperty("_Shirt")) << part->Path() << " names its shirt";
                shirts.emplace_back(part->Path(), hue(m.GetColor("_Shirt")));
            }
    ASSERT_EQ(shirts.size(), 8u);
    for (size_t i = 1; i < shirts.size(); ++i)
        EXPECT_LT(shirts[i].second, shirts[i - 1].second - 8)
            << shirts[i].first << " after " << shirts[i - 1].first;
}

TEST_F(CostumeTest, TheOutfitFollowsTheCashBothWaysWithTheEffect) {
    ASSERT_EQ(costumes().Cloths.size(), 4u);
    const int step = costumes().MaxCash / 4;
    EXPECT_EQ(Showing(), std::vector<std::string>{"Casual/A"});

    // On the menu the runner stands still: cash changes dress nobody.
    Carry(3 * step);
    EXPECT_EQ(Showing(), std::vector<std::string>{"Casual/A"});
    Carry(20);

    Tap();  // the run starts
    // Held short of the first wall, which would change the cash set here.
    player().CanMoveForword = false;
    RunSeconds(0.5f);
    EXPECT_EQ(Showing(), std::vector<std::string>{"Casual/A"}) << "no change at the start";
    EXPECT_EQ(Effects(), 0);

    Carry(step + step / 2);
    EXPECT_EQ(Showing(), std::vector<std::string>{"Sporty/A"});
    EXPECT_EQ(Effects(), 1);
    Carry(2 * step + 1);
    EXPECT_EQ(Showing(), std::vector<std::string>{"Business/A"});
    EXPECT_EQ(Effects(), 2);
    Carry(2 * step + 5);  // the same step: nothing
    EXPECT_EQ(Effects(), 2);

    // Falling cash goes back a step, with the effect too; the costume shows
    // its next variant.
    Carry(step);
    EXPECT_EQ(Showing(), std::vector<std::string>{"Sporty/B"});
    EXPECT_EQ(Effects(), 3);

    // The last costume, then past MaxCash: the last one again, next variant.
    Carry(3 * step);
    EXPECT_EQ(Showing(), std::vector<std::string>{"Tycoon/A"});
    Carry(costumes().MaxCash + 100);
    EXPECT_EQ(Showing(), std::vector<std::string>{"Tycoon/B"});
    EXPECT_EQ(Effects(), 5);

    // The effect rides on the character.
    bool onPlayer = false;
    for (const ParticlePlay& p : world().Service<ParticleService>().plays())
        if (p.system && p.system->transform().parent() == &player().transform()) onPlayer = true;
    EXPECT_TRUE(onPlayer);
}

struct BadCostumes {
    const char* what;
    const char* set;
    const char* message;
};

class CostumeContentTest : public WorldTest, public ::testing::WithParamInterface<BadCostumes> {};

TEST_P(CostumeContentTest, StopsTheLoad) {
    std::string error;
    try {
        LoadSceneJson(std::string(R"({"objects": [{"template": "templates/player/player.json",
            "name": "Player", "set": )") +
                      GetParam().set + "}]}");
    } catch (const ContentError& e) {
        error = e.what();
    }
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Costumes, CostumeContentTest,
    ::testing::Values(BadCostumes{"max_cash_below_the_costumes",
                                  R"({":CoustumeController.MaxCash": 3})",
                                  "MaxCash must be at least the number of costumes (4), got 3"},
                      BadCostumes{"costume_without_variants",
                                  R"({"Costumes/Sporty:Coustume.Combinations": []})",
                                  "/Combinations: in the template's Costumes/Sporty:Coustume: a "
                                  "costume needs at least one variant"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace sr::test
