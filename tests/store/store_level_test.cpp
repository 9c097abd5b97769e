// A store level played through the real game scene: the walk-in, the cash
// banked once, customers buying, queueing, changing and paying, stock that
// survives a restart, damaged save files, and a stuck customer leaving.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/anim/animator.h"
#include "engine/camera/camera_rig.h"
#include "engine/render/renderer.h"
#include "engine/ui/text.h"
#include "platform/platform.h"
#include "store/coins.h"
#include "store/store_fixture.h"

namespace sr::test {
namespace {

using StoreLevelTest = StoreTest;

// Calls PlayStoreLevel and RunOverTheFinish itself instead of EnterStore, so that it can look at
// the store between the finish line and the end of the 2 s walk-in.
TEST_F(StoreLevelTest, TheFinishOfAStoreLevelBanksTheCashOnceAndWalksTheRunnerIn) {
    PlayStoreLevel();
    // Read before the finish, so the checks below measure the gain and don't depend on what
    // balance the save started with.
    const int coinsBefore = GameData::Coins();
    RunOverTheFinish(135);
    EXPECT_EQ(GameData::Coins(), coinsBefore + 135);
    EXPECT_EQ(hub().TempTotalCash, 135);
    EXPECT_TRUE(player().TempStop);
    EXPECT_FALSE(hand().gameObject().activeSelf());
    EXPECT_TRUE(store().TopCamera->activeSelf());
    EXPECT_EQ(Customers().size(), 0u);
    const Vec3 goal = store().IdleGameStartPosition->position();
    // 1.9 s stops just short of the 2 s walk-in; the 0.2 s further down carries the run to 2.1 s,
    // just past it. The pair brackets the arrival from both sides.
    RunSeconds(1.9f);
    EXPECT_GT(glm::distance(player().transform().position(), goal), 0.1f);  // still walking
    EXPECT_FALSE(Active("Canvas/IdleGameScreen"));
    RunSeconds(0.2f);
    // Height is zeroed on both points, so only the place on the floor counts: the runner may stand
    // higher or lower than the marker.
    EXPECT_LT(
        glm::distance(Vec3(player().transform().position().x, 0, player().transform().position().z),
                      Vec3(goal.x, 0, goal.z)),
        1e-3f);
    EXPECT_TRUE(Active("Canvas/IdleGameScreen"));
    EXPECT_TRUE(store().OuterWall->activeSelf());
    // The runner stands (the stick walks it from here).
    EXPECT_NE(player().anim->currentStateName(), "Running");
    // The camera follows the runner at its offset.
    Step();
    EXPECT_LT(glm::distance(store().TopCamera->transform().position(),
                            player().transform().position() + store().offset),
              1e-3f);
    // The store's end button completes the level; the complete screen pays
    // nothing more for the cash the store banked already.
    RunSeconds(3);
    Press("Canvas/IdleGameScreen/DoneButton");
    EXPECT_EQ(hub().phase(), GameManager::Phase::Complete);
    EXPECT_TRUE(GameData::IsLvlComplete);
    const Text& banked = *Find("Canvas/LevelComplete/RewardBar/Banked").GetComponent<Text>();
    EXPECT_TRUE(banked.gameObject().activeInHierarchy()) << "the screen says the cash is banked";
    EXPECT_EQ(banked.text, "$135 ALREADY IN YOUR COINS");
    // A second payment would show as coinsBefore + 270. The 4 s after the press leave time for a
    // late one to land before the balance is read.
    Press("Canvas/LevelComplete/RewardBar/NormalBtn");
    RunSeconds(4);
    EXPECT_EQ(GameData::Coins(), coinsBefore + 135);
    auto events = GameDataEvents();
    // The contains test comes first, so the lookup by key runs only on events that carry LVL_3.
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](auto& e) {
        return e.contains("LVL_3") && e["LVL_3"] == "Idle_Start";
    }));
}

// The cash banked as the store opens flies from the hand to the coin counter
// during the walk-in, while the store's own screen is still hidden.
TEST_F(StoreLevelTest, CoinsFlyFromTheHandWhenTheStoreOpens) {
    PlayStoreLevel();
    RunOverTheFinish(135);
    // A set, because the same coin is met again in frame after frame: each one counts once,
    // however long it flies.
    std::set<const MoveCoins*> flying;
    // 120 frames, which is the 2 s of the walk-in at 60 frames a second.
    for (int f = 0; f < 60 * 2; ++f) {
        for (MoveCoins* c : world().FindObjectsOfType<MoveCoins>())
            if (c->gameObject().activeInHierarchy()) flying.insert(c);
        Step();
    }
    EXPECT_FALSE(flying.empty());
    EXPECT_EQ(flying.size(), 12u) << "the generator's 12 coins";
    // Twelve coins fly but the wallet logs a single bank: the flight is for show and the cash is
    // booked in one movement.
    EXPECT_EQ(Platform::Get().events().Count("wallet", "bank"), 1u);
}

// Follows every customer through its visit, checking at each frame what the
// store promises.
TEST_F(StoreLevelTest, CustomersBuyQueueChangeAndPay) {
    EnterStore();
    ASSERT_FALSE(Customers().empty()) << "the first pass sends a customer at once";
    // Keyed by index and generation together: an index can be used again after a customer is
    // destroyed, and the generation keeps the newcomer's legs out of the old list.
    std::map<std::pair<uint32_t, uint32_t>, std::vector<CustomerAI::Leg>> legs;
    // Both sets hold bare addresses that are only compared, never followed, so it does no harm
    // that customers are destroyed while the loop runs.
    std::set<const CustomerAI*> changed, sentToCounter;
    const int stock0 =
        stall(0).data.CurrentItems + stall(1).data.CurrentItems + stall(2).data.CurrentItems;
    for (int frame = 0; frame < 60 * 40; ++frame) {
        Step();
        // Built anew each frame, so it counts the customers heading for a stall at the same
        // moment, not over the whole run.
        std::map<const Stall*, int> toStall;
        for (CustomerAI* c : Customers()) {
            auto& seen = legs[{c->gameObject().id().index, c->gameObject().id().generation}];
            // Adds a leg only when it differs from the last one seen, so a leg lasting 200 frames
            // is one entry. A return to an earlier leg adds an entry too, which the order check
            // after the loop then catches.
            if (seen.empty() || seen.back() != c->leg()) seen.push_back(c->leg());
            const bool bag = c->BagInHand->activeSelf();
            switch (c->leg()) {
                case CustomerAI::Leg::ToStall:
                    EXPECT_FALSE(bag);
                    EXPECT_TRUE(c->_stall->IsDealingCustomer);
                    ++toStall[c->_stall.get()];
                    break;
                case CustomerAI::Leg::Queueing:
                case CustomerAI::Leg::InTryRoom:
                    EXPECT_TRUE(bag) << "the bag shows from the stall to the try room";
                    EXPECT_TRUE(c->DefaultA->gameObject().activeSelf());
                    break;
                case CustomerAI::Leg::ToCounter:
                    // By now the change is done: the bag is gone, A shows and DefaultA is hidden,
                    // the reverse of the two legs above.
                    EXPECT_FALSE(bag);
                    EXPECT_TRUE(c->A->gameObject().activeSelf());
                    EXPECT_FALSE(c->DefaultA->gameObject().activeSelf());
                    changed.insert(c);
                    // One frame with the destination within a thousandth of a unit of the
                    // counter's standing point is enough to enter the set. Comparing the two sets
                    // after the loop then demands that each customer seen on this leg was sent
                    // there at some time.
                    if (glm::distance(c->agent->destination(),
                                      counter().StandingPosition->position()) < 1e-3f)
                        sentToCounter.insert(c);
                    break;
                default:
                    break;
            }
        }
        for (auto& [s, n] : toStall) EXPECT_LE(n, 1) << "one customer per stall at a time";
        for (int r = 0; r < 2; ++r) {
            EXPECT_LE(room(r).AssignedCustomers, room(r).QueueMaxLength);
            EXPECT_GE(room(r).AssignedCustomers, 0);
        }
    }
    EXPECT_GE(store().CustomersServed, 3);
    EXPECT_EQ(store().CustomersGaveUp, 0);
    EXPECT_FALSE(changed.empty());
    EXPECT_EQ(changed, sentToCounter);
    // Each visit goes through the legs in order.
    for (auto& [c, seen] : legs)
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "legs out of order";
    // Every garment bought left a stall, and the stall files say so.
    const int stock =
        stall(0).data.CurrentItems + stall(1).data.CurrentItems + stall(2).data.CurrentItems;
    EXPECT_LT(stock, stock0);
    // The file is compared as whole text, so key order, spacing and the form of 0.4 all count.
    // With 4 left it must read {"totalItems":10,"CurrentItems":4,"delay":0.4}. No step comes in
    // between, so the file must already match memory.
    EXPECT_EQ(SaveFile("Stall1"), R"({"totalItems":10,"CurrentItems":)" +
                                      std::to_string(stall(0).data.CurrentItems) +
                                      R"(,"delay":0.4})");
    // 20 for each customer served: three make 60. The sum holds only while nobody has taken money
    // off the table.
    EXPECT_EQ(SaveFile("CashCounter"),
              R"({"MoneyOnTable":)" + std::to_string(20 * store().CustomersServed) + "}");
}

TEST_F(StoreLevelTest, OneTryRoomForTwoStallsServesOneCustomerAtATime) {
    PlayStoreLevel();
    // The store with two stalls and one room that takes one customer.
    store().AllStals.resize(2);
    // The lists are cut before the finish line is crossed, because the first customer is sent as
    // soon as the store opens. From here on room(1) and stall(2) would index past the end.
    store().AllTryRooms.resize(1);
    room(0).QueueMaxLength = 1;
    RunOverTheFinish();
    RunSeconds(2.05f);
    std::set<const Stall*> served;
    int most = 0;
    // Which stall wins the room when it frees depends on the cycle's random
    // waits; over two minutes both do.
    for (int frame = 0; frame < 60 * 120; ++frame) {
        Step();
        int inStore = 0;
        // The comparison below leans on the order of Leg: the values up to InTryRoom are the ones
        // where a customer still takes up the room's single place. Those on later legs may share
        // the store with the next customer.
        for (CustomerAI* c : Customers())
            if (c->leg() <= CustomerAI::Leg::InTryRoom) {
                ++inStore;
                served.insert(c->_stall.get());
            }
        // Kept because the upper limit alone would also hold in a store that no customer ever
        // enters.
        most = std::max(most, inStore);
        ASSERT_LE(room(0).AssignedCustomers, 1);
        ASSERT_LE(inStore, 1) << "at most one customer on its way to or in the room";
    }
    EXPECT_EQ(most, 1);
    EXPECT_EQ(served.size(), 2u) << "both stalls get customers, one after the other";
    EXPECT_GE(store().CustomersServed, 2);
}

TEST_F(StoreLevelTest, QueueSlotsLieHalfAUnitApartBehindTheQueuePoint) {
    EnterStore();
    store().StopCustomers();
    // Customers() returns its own vector, so destroying objects inside the loop doesn't disturb
    // the list being walked. The step that follows lets the removals settle before the queue is
    // built by hand.
    for (CustomerAI* c : Customers()) Destroy(&c->gameObject());
    Step();
    TryRoom& r = room(0);
    // Starts the room's queue from nothing, so that the first customer below gets slot 0 and not
    // one behind a customer already removed.
    r.PlayersInQueue.clear();
    std::vector<CustomerAI*> queue;
    for (int i = 0; i < 3; ++i) {
        store().Customer_Manager->NewCustomer(&stall(0), &r);
        // Temp holds the customer just made, so it has to be read before the next NewCustomer call
        // replaces it.
        queue.push_back(store().Customer_Manager->Temp.get());
        queue.back()->isTracking = false;  // as on arriving at the stall
        r.Handle_new_Customer(queue.back());
    }
    const Vec3 head = r.QueuePosition->position(), along = r.QueuePosition->forward();
    for (int i = 0; i < 3; ++i) {
        // Slots run along the queue point's forward axis: customer 0 at the point itself, 1 at 0.5
        // and 2 at 1.0 units from it.
        EXPECT_LT(glm::distance(queue[size_t(i)]->agent->destination(), head + along * (0.5f * i)),
                  1e-4f);
        // Everyone watches the queue point itself: only the head can arrive.
        EXPECT_LT(glm::distance(queue[size_t(i)]->desirePosition, head), 1e-4f);
    }
}

TEST_F(StoreLevelTest, AStallsStockSurvivesARestartThroughItsFile) {
    EnterStore();
    // The designer's stock of the first stall is 6, so a count below 6 means the first sale. The
    // limit is 1800 frames, 30 s.
    ASSERT_TRUE(world().RunUntil([&] { return stall(0).data.CurrentItems < 6; }, 60 * 30));
    const int left = stall(0).data.CurrentItems;
    Step();
    EXPECT_EQ(SaveFile("Stall1"),
              R"({"totalItems":10,"CurrentItems":)" + std::to_string(left) + R"(,"delay":0.4})");
    Restart();
    // Stops short of the finish line, so the store doesn't open and no sale can change the count
    // that was just loaded.
    PlayStoreLevel();
    Step();
    EXPECT_EQ(stall(0).data.CurrentItems, left);
    // Counts the garments that are switched on, so the shelf has to agree with the loaded number
    // as well as the record.
    int shown = 0;
    for (auto& g : stall(0).AllObjs) shown += g->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, left);
}

TEST_F(StoreLevelTest, AnEmptyRecordAndATornFileGiveTheDesignerStock) {
    // Written before the level loads, because that is when the stalls read them. The first parses
    // but has no fields, the second breaks off mid-key, and the third is whole, with a total of 12
    // that only the file can have supplied.
    WriteSaveFile("Stall1", "{}");
    WriteSaveFile("Stall2", R"({"totalItems":10,"CurrentIt)");
    WriteSaveFile("Stall3", R"({"totalItems":12,"CurrentItems":2,"delay":0.4})");
    // The third stall stands behind an unlock zone: paid for in an earlier visit.
    WriteSaveFile("UnlockStall3",
                  R"({"IsUnlocked_ByDefulat":false,"IsUnlocked":true,"Unlock_Cost":0})");
    PlayStoreLevel();
    Step();
    EXPECT_EQ(stall(0).data.CurrentItems, 6);
    EXPECT_EQ(stall(1).data.CurrentItems, 4);
    EXPECT_EQ(stall(2).data.CurrentItems, 2);
    EXPECT_EQ(stall(2).remainingTxt->text, "2/12");
    // The designer's values are also written back, so both files are whole again for the next
    // start.
    EXPECT_EQ(SaveFile("Stall1"), R"({"totalItems":10,"CurrentItems":6,"delay":0.4})");
    EXPECT_EQ(SaveFile("Stall2"), R"({"totalItems":10,"CurrentItems":4,"delay":0.4})");
    std::ifstream bad(dataDir() / "Stall2.txt.bad", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(bad)), {}),
              R"({"totalItems":10,"CurrentIt)")
        << "moved aside";
}

TEST_F(StoreLevelTest, AStuckCustomerGivesUpAndLeavesWithoutJammingTheStore) {
    PlayStoreLevel();
    // The first stall stands where no customer can get to (beyond the back wall).
    store().AllStals.resize(1);
    // Moved before the store opens, so the first customer is already sent to a place it can't
    // reach.
    stall(0).transform().SetPosition(stall(0).transform().position() + Vec3(0, 0, 30));
    RunOverTheFinish();
    RunSeconds(2.05f);
    ASSERT_EQ(Customers().size(), 1u);
    // A Ref and not a bare pointer: it turns false once the customer is destroyed, which both
    // waits below rely on.
    Ref<CustomerAI> stuck = Customers().front();
    // Taken while the customer still has its room, since the room's count is checked again after
    // it has given up.
    TryRoom* r = stuck->_tryRoom.get();
    EXPECT_EQ(r->AssignedCustomers, 1);
    ASSERT_TRUE(world().RunUntil([&] { return stuck && stuck->leg() == CustomerAI::Leg::Leaving; },
                                 int(60 * (stuck->GiveUpAfter + 3))));
    // The clock also counts the 2 s walk-in, before which there was no customer, so its patience
    // can't run out earlier than 2 s plus GiveUpAfter.
    EXPECT_GE(world().clock().time, 2.0 + stuck->GiveUpAfter) << "not before its time";
    // Giving up must hand back both things the customer held, the stall's attention and its place
    // in the room; otherwise neither would be free for the next one.
    EXPECT_FALSE(stall(0).IsDealingCustomer);
    EXPECT_EQ(r->AssignedCustomers, 0);
    EXPECT_EQ(store().CustomersGaveUp, 1);
    ASSERT_TRUE(world().RunUntil([&] { return !stuck; }, 60 * 20)) << "it walks out";
    EXPECT_EQ(stall(0).data.CurrentItems, 6) << "it bought nothing";
}

// On every phone shape the stick's ring leaves DONE clear (tall screens once
// had the ring over DONE's top), and a finger on DONE's corner nearest the
// stick presses it.
TEST_F(StoreLevelTest, TheSticksRingLeavesDoneClearOnEveryScreen) {
    EnterStore();
    struct Size {
        int w, h;
    };
    for (Size s : {Size{720, 1280}, Size{1170, 2532}, Size{1080, 2400}, Size{1440, 3200},
                   Size{750, 1334}, Size{1536, 2048}, Size{360, 800}}) {
        // The step lets the layout follow the new size before the two rectangles are read.
        world().SetScreenSize(s.w, s.h);
        Step();
        const Rect done =
            Find("Canvas/IdleGameScreen/DoneButton").GetComponent<RectTransform>()->screenRect();
        const Rect ring =
            Find("Canvas/IdleGameScreen/Joystick").GetComponent<RectTransform>()->screenRect();
        // Two rectangles are apart if a gap separates them on at least one axis. The comparison is
        // strict: a ring ending at 300 and a button starting at 300 count as overlapping.
        const bool apart = done.max.x < ring.min.x || ring.max.x < done.min.x ||
                           done.max.y < ring.min.y || ring.max.y < done.min.y;
        EXPECT_TRUE(apart) << s.w << " x " << s.h << ": DONE " << done.min.y << "..." << done.max.y
                           << ", the ring " << ring.min.y << "..." << ring.max.y;
    }
    // Read again because the loop's rectangles are gone; the screen still has the last size, 360 x
    // 800. The point pressed lies 4 pixels inside the button from its left side and from its max.y
    // edge.
    const Rect done =
        Find("Canvas/IdleGameScreen/DoneButton").GetComponent<RectTransform>()->screenRect();
    const Vec2 corner = {done.min.x + 4, done.max.y - 4};
    auto& input = world().Service<InputService>();
    input.PointerDown(corner.x, corner.y);
    // A frame passes between finger down and finger up, so that the press and the release are seen
    // as separate events.
    Step();
    input.PointerUp(corner.x, corner.y);
    Step(2);
    EXPECT_EQ(hub().phase(), GameManager::Phase::Complete);
}

TEST_F(StoreLevelTest, CompletingTheLevelStopsTheCustomersWhereTheyStand) {
    EnterStore();
    RunSeconds(6);
    ASSERT_FALSE(Customers().empty());
    Press("Canvas/IdleGameScreen/DoneButton");
    // Gives the stop two frames to take hold before the places are noted down.
    Step(2);
    std::map<const CustomerAI*, Vec3> at;
    // Only customers on their way to a stall are noted. The loop after the 5 s follows these
    // pointers again, so it relies on halted customers staying in the world.
    for (CustomerAI* c : Customers())
        if (c->leg() == CustomerAI::Leg::ToStall) at[c] = c->transform().position();
    RunSeconds(5);
    for (auto& [c, p] : at) EXPECT_LT(glm::distance(c->transform().position(), p), 0.05f);
    const size_t customers = Customers().size();
    RunSeconds(10);
    // Fewer is fine, since customers on other legs may still leave; more would mean that a new one
    // was sent in.
    EXPECT_LE(Customers().size(), customers) << "no new pass begins";
}

TEST_F(StoreLevelTest, TheSummaryLineHoldsTheStoresState) {
    EnterStore();
    RunSeconds(20);
    nlohmann::json s;
    // Each provider adds its own part to the same object, so all of them run before any key is
    // looked up.
    for (auto& provide : world().summaryProviders) provide(s);
    ASSERT_TRUE(s.contains("store"));
    EXPECT_EQ(s["store"]["customersInStore"], int(Customers().size()));
    EXPECT_EQ(s["store"]["customersServed"], store().CustomersServed);
    EXPECT_EQ(s["store"]["stock"]["Stall1"], std::to_string(stall(0).data.CurrentItems) + "/10");
    // The coin balance's movements in the store.
    EXPECT_EQ(s["store"]["paidAtCounter"], 20 * store().CustomersServed);
    // The test never moves the runner after the walk-in, so nothing is picked up at the counter
    // and no unlock zone is paid.
    EXPECT_EQ(s["store"]["collected"], 0);
    EXPECT_EQ(s["store"]["spentOnUnlocks"], 0);
    EXPECT_EQ(s["upgrades"]["Speed"], 1);
}

}  // namespace
}  // namespace sr::test
