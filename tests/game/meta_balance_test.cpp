// The meta loop's rules on a small game: two stairs levels paying 1000 and a
// store level, a customer-pay card, a zone on every store visit; the store
// visits played by a stand-in that takes what each test says.

#include "game/analysis/meta_balance.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sr {
namespace {

MetaModel SmallGame() {
    MetaModel m;
    for (int i = 0; i < 3; ++i) {
        LevelReport l;
        l.name = "L" + std::to_string(i + 1);
        l.ending = i == 2 ? endingStyle::IdleGameEnding : endingStyle::StairsEnding;
        l.good = i == 2 ? 4000 : 1000;  // the store level's own run pays more
        l.finishable = true;
        m.levels.push_back(l);
    }
    m.upgrades.push_back({"Style", "CustomerPay", {0, 5}});
    for (int v = 1; v <= 10; ++v) m.store.unlocks.push_back({"Zone" + std::to_string(v), 100, v});
    return m;
}

const BalanceRule& Rule(const MetaReport& r, const std::string& start) {
    auto it = std::find_if(r.rules.begin(), r.rules.end(),
                           [&](const BalanceRule& b) { return b.name.rfind(start, 0) == 0; });
    EXPECT_NE(it, r.rules.end()) << start;
    return *it;
}

// Customers served on each visit (ten where `served` says nothing), each
// paying 20 and the card's coins (or not, when the card does nothing).
StoreVisitPlayer Store(std::vector<int> served = {}, bool cardCounts = true) {
    return [=](const StoreVisitSetup& s) {
        StoreVisitPlay p;
        p.opened = true;
        p.customersServed = size_t(s.visit) <= served.size() ? served[size_t(s.visit) - 1] : 10;
        int style = 1;
        for (const auto& [name, level] : s.upgrades)
            if (name == "Style") style = level;
        p.pay = 20 + (cardCounts && style >= 2 ? 5 : 0);
        p.paid = p.customersServed * p.pay;
        return p;
    };
}

TEST(MetaBalanceTest, TheFourthVisitIsSetAgainstTheLastRunsPayout) {
    struct Case {
        int fourth;
        bool pass;
    };
    // The card is bought before the first visit: 25 a customer. Ten pay a
    // quarter of the last stairs run (1000), a sixteenth of the store level's
    // own run; nine pay less than a quarter.
    for (Case c : {Case{10, true}, Case{9, false}}) {
        SCOPED_TRACE(c.fourth);
        const MetaReport r =
            PlayMeta(SmallGame(), 24, 60, 1, Store({8, 8, 8, c.fourth, 12, 12, 12, 12}));
        const BalanceRule& rule = Rule(r, "by the 4th store visit");
        EXPECT_EQ(rule.pass, c.pass) << rule.detail;
        EXPECT_NE(rule.detail.find("payout of 1000"), std::string::npos) << rule.detail;
        const auto v4 = std::find_if(r.curve.begin(), r.curve.end(),
                                     [](const CoinPoint& p) { return p.visit == 4; });
        ASSERT_NE(v4, r.curve.end());
        EXPECT_EQ(v4->runPayout, 1000);
        EXPECT_EQ(v4->storeIncome, c.fourth * 25);
    }
}

TEST(MetaBalanceTest, TakingsThatFallFromOneVisitToTheNextBreakTheGrowthRule) {
    struct Case {
        std::vector<int> served;
        bool pass;
    };
    const Case cases[] = {
        {{20, 40, 40, 50, 60, 70, 80, 90}, true},
        {{20, 40, 39, 50, 60, 70, 80, 90}, true},  // within the customers' randomness
        {{20, 40, 30, 50, 60, 70, 80, 90}, false},
    };
    for (const Case& c : cases) {
        const MetaReport r = PlayMeta(SmallGame(), 24, 60, 1, Store(c.served));
        const BalanceRule& rule = Rule(r, "the store's takings grow");
        EXPECT_EQ(rule.pass, c.pass) << rule.detail;
        if (!c.pass) {
            EXPECT_NE(rule.detail.find("visit 3 took 750 after 1000"), std::string::npos);
        }
    }
}

TEST(MetaBalanceTest, ACustomerPayCardMustRaiseEveryPayment) {
    const MetaReport paying = PlayMeta(SmallGame(), 24, 60, 1, Store());
    EXPECT_TRUE(Rule(paying, "upgrade cards").pass) << Rule(paying, "upgrade cards").detail;
    const MetaReport idle = PlayMeta(SmallGame(), 24, 60, 1, Store({}, false));
    const BalanceRule& rule = Rule(idle, "upgrade cards");
    EXPECT_FALSE(rule.pass);
    EXPECT_NE(rule.detail.find("not 20 + 5 each"), std::string::npos) << rule.detail;
}

}  // namespace
}  // namespace sr
