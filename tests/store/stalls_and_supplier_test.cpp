// Stalls, the supplier and try rooms in the real store: restocking from the
// bags in hand, filling bags, only the player's own body starting and
// stopping them, outfit changes with missing parts, and content checks.

#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "store/bag_in_hand.h"
#include "store/idle_player_controller.h"
#include "store/store_fixture.h"
#include "store/suplyer.h"

namespace sr::test {
namespace {

class StallsTest : public StoreTest {
protected:
    void SetUp() override {
        EnterStore();
        store().StopCustomers();  // the player alone in the store
        for (CustomerAI* c : Customers()) {
            if (c->_stall) c->_stall->IsDealingCustomer = false;
            Destroy(&c->gameObject());
        }
        Step();
    }
    BagInHand& bags() { return *IdlePlayerController::Instance()->_Bags; }
    Suplyer& supplier() { return *world().FindFirstObjectOfType<Suplyer>(); }
    void StandAt(const Transform& t) {
        Vec3 p = t.position();
        player().transform().SetPosition({p.x, player().transform().position().y, p.z});
    }
    // A customer's body passing through a volume: in, and out again.
    void PassThrough(const Transform& t) {
        GameObject& body = world().CreateObject("Passer");
        body.tag = "Customer";
        body.AddComponent<Rigidbody>().isKinematic = true;
        auto& c = body.AddComponent<CapsuleCollider>();
        c.SetTrigger(true);
        body.transform().SetPosition(t.position());
        Step(3);
        body.transform().SetPosition(t.position() + Vec3(0, 0, -40));
        Step(3);
        Destroy(&body);
    }
};

TEST_F(StallsTest, AStallTakesTheBagsInHandOneByOneUntilItIsFull) {
    Stall& s = stall(0);
    s.data.CurrentItems = 8;
    s.UpdateItems(0);
    bags().BagCount = 3;
    bags().UpdateBags(0);
    StandAt(s.transform());
    world().RunUntil([&] { return s.data.CurrentItems == 9; }, 10);
    EXPECT_EQ(s.data.CurrentItems, 9) << "the first garment moves at once";
    EXPECT_EQ(bags().BagCount, 2);
    PassThrough(s.transform());  // a customer walking out changes nothing
    RunSeconds(s.data.delay);
    EXPECT_EQ(s.data.CurrentItems, 10);
    RunSeconds(2);
    EXPECT_EQ(s.data.CurrentItems, 10) << "full";
    EXPECT_EQ(bags().BagCount, 1);
    EXPECT_EQ(s.remainingTxt->text, "10/10");
    EXPECT_TRUE(s.remainingTxt->gameObject().activeSelf());
    int shown = 0;
    for (auto& g : s.AllObjs) shown += g->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 10);
    EXPECT_EQ(SaveFile("Stall1"), R"({"totalItems":10,"CurrentItems":10,"delay":0.4})");
    // Leaving hides the label; an empty stall shows its sign and is not offered.
    StandAt(store().IdleGameStartPosition.get()->transform());
    Step(3);
    EXPECT_FALSE(s.remainingTxt->gameObject().activeSelf());
    s.UpdateItems(-10);
    EXPECT_TRUE(s.EmptySign->activeSelf());
    EXPECT_FALSE(s.IsAvailable());
}

TEST_F(StallsTest, TheSupplierFillsOneBagPerRefillTimeUpToTheLimit) {
    supplier().TimeToRefill = 0.5f;
    bags().BagCount = 0;
    bags().UpdateBags(0);
    StandAt(supplier().transform());
    Step(2);
    EXPECT_TRUE(supplier().RemainingTxt->gameObject().activeSelf());
    RunSeconds(1.1f);
    EXPECT_EQ(bags().BagCount, 2);
    PassThrough(supplier().transform());  // a customer walking by stops nothing
    RunSeconds(1.5f);
    EXPECT_EQ(bags().BagCount, 5);
    EXPECT_EQ(supplier().RemainingTxt->text, "5/5");
    EXPECT_FLOAT_EQ(supplier().FillBar->fillAmount(), 1) << "the bar stays full";
    int shown = 0;
    for (auto& b : bags().Bags) shown += b->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 5);
    RunSeconds(2);
    EXPECT_EQ(bags().BagCount, 5);
    // The player leaving empties the bar and hides the label.
    StandAt(store().IdleGameStartPosition.get()->transform());
    Step(3);
    EXPECT_FLOAT_EQ(supplier().FillBar->fillAmount(), 0);
    EXPECT_FALSE(supplier().RemainingTxt->gameObject().activeSelf());
}

TEST_F(StallsTest, AnOutfitChangeSkipsWhatTheCustomerOrTheStoreLacks) {
    store().Customer_Manager->NewCustomer(&stall(2), &room(0));
    CustomerAI& c = *store().Customer_Manager->Temp;
    c.ChangeCloth();
    auto& mats = store().Customer_Manager->AllMat;
    EXPECT_EQ(c.A->sharedMaterial(), mats[2]);
    EXPECT_EQ(c.hairs->sharedMaterial(), store().Customer_Manager->Hairs);
    // A stall index past the list gives the last material.
    stall(2).clothIndex = 99;
    c.ChangeCloth();
    EXPECT_EQ(c.A->sharedMaterial(), mats.back());
    // No materials and no hair slot: the outfit still switches, nothing else changes.
    store().Customer_Manager->NewCustomer(&stall(1), &room(0));
    CustomerAI& d = *store().Customer_Manager->Temp;
    const MaterialPtr own = d.A->sharedMaterial();
    mats.clear();
    d.hairs->sharedMaterials.clear();
    d.ChangeCloth();
    EXPECT_TRUE(d.A->gameObject().activeSelf());
    EXPECT_FALSE(d.DefaultA->gameObject().activeSelf());
    EXPECT_EQ(d.A->sharedMaterial(), own);
    EXPECT_TRUE(d.hairs->sharedMaterials.empty());
}

using StoreContentTest = WorldTest;

TEST_F(StoreContentTest, TryRoomsAndSuppliersRefuseValuesTheyCannotRunWith) {
    struct Case {
        const char* component;
        const char* field;
    } cases[] = {
        {R"({"type": "TryRoom", "delayInRoom": 0})", "delayInRoom"},
        {R"({"type": "TryRoom", "delayInRoom": -1})", "delayInRoom"},
        {R"({"type": "TryRoom", "QueueMaxLength": 0})", "QueueMaxLength"},
        {R"({"type": "Suplyer", "TimeToRefill": 0})", "TimeToRefill"},
        {R"({"type": "Stall", "FileName": "../Stall1"})", "FileName"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        try {
            LoadSceneJson(std::string(R"({"objects": [{"name": "X", "components": [)") +
                          c.component + "]}]}");
            ADD_FAILURE() << "loaded";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.jsonPath(), std::string("/objects/0/components/0/") + c.field);
        }
    }
}

}  // namespace
}  // namespace sr::test
