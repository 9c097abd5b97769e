// A store visit played in the real store by the good store player: the
// store as the earlier visits left it, the takings, and what held them back.

#include "game/analysis/store_play.h"

#include <gtest/gtest.h>

namespace sr {
namespace {

// What a player who bought every zone of the first four visits has open.
const std::vector<std::string> kFirstFourVisits = {"UnlockTryRoom2", "UnlockStall3", "UnlockStall4",
                                                   "UnlockTryRoom3", "UnlockPlants"};

TEST(StorePlayTest, TheFirstVisitPaysTwentyACustomerWithTheStoreKeptGoing) {
    StoreVisitSetup first;
    const StoreVisitPlay a = PlayStoreVisit(first);
    ASSERT_TRUE(a.opened);
    EXPECT_EQ(a.stallsOpen, 2);
    EXPECT_EQ(a.roomsOpen, 1);
    EXPECT_EQ(a.pay, 20);
    ASSERT_GT(a.customersServed, 3) << a.Summary();
    EXPECT_EQ(a.paid, a.customersServed * 20);
    EXPECT_EQ(a.customersGaveUp, 0) << a.Summary();
    // The player keeps the stalls stocked and takes the pile home.
    EXPECT_GT(a.garmentsStocked, 5) << a.Summary();
    EXPECT_LT(a.stallsEmpty, 0.05f) << a.Summary();
    EXPECT_GT(a.collected, a.paid / 2) << a.Summary();
    EXPECT_GT(a.firstPayment, 0);
    EXPECT_LT(a.firstPayment, 30);
    // Seeded: the same visit plays the same.
    const StoreVisitPlay again = PlayStoreVisit(first);
    EXPECT_EQ(again.Summary(), a.Summary());
    EXPECT_EQ(again.paid, a.paid);
}

TEST(StorePlayTest, WhatEarlierVisitsBoughtIsOpenAndTakesMore) {
    StoreVisitSetup first, fourth;
    fourth.visit = 4;
    fourth.unlocked = kFirstFourVisits;
    const StoreVisitPlay a = PlayStoreVisit(first);
    const StoreVisitPlay d = PlayStoreVisit(fourth);
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.stallsOpen, 4);
    EXPECT_EQ(d.roomsOpen, 3);
    EXPECT_GT(d.pay, a.pay);
    EXPECT_GT(d.customersServed, a.customersServed) << a.Summary() << "\n" << d.Summary();
    EXPECT_EQ(d.paid, d.customersServed * d.pay);
    // A zone of a visit still to come, named as bought, opens all the same
    // (what is unlocked stays), and a longer visit takes more.
    StoreVisitSetup longer = fourth;
    longer.unlocked.push_back("UnlockStall5");
    longer.seconds = 90;
    const StoreVisitPlay e = PlayStoreVisit(longer);
    EXPECT_EQ(e.stallsOpen, 5);
    EXPECT_GT(e.paid, d.paid);
}

TEST(StorePlayTest, TheStyleUpgradeRaisesEveryPayment) {
    StoreVisitSetup styled;
    styled.upgrades = {{"Style", 3}};
    const StoreVisitPlay s = PlayStoreVisit(styled);
    ASSERT_GT(s.customersServed, 0);
    EXPECT_EQ(s.pay, 30);  // 20 + the card's +10 coins a customer
    EXPECT_EQ(s.paid, s.customersServed * 30);
}

}  // namespace
}  // namespace sr
