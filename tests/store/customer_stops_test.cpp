// The stops of a customer's visit: the list CustomerAI walks is the store's
// visit, stall, try room, counter, way out, each with the leg the customer is
// on while it walks there and both of its actions.

#include "store/customer_stops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sr {
namespace {

TEST(CustomerStopsTest, TheVisitIsStallTryRoomCounterExitInThatOrder) {
    const std::vector<CustomerStop>& stops = CustomerStops();
    const std::vector<std::string> names = {"Stall", "TryRoom", "CashCounter", "Exit"};
    const std::vector<CustomerAI::Leg> legs = {CustomerAI::Leg::ToStall, CustomerAI::Leg::Queueing,
                                               CustomerAI::Leg::ToCounter, CustomerAI::Leg::ToExit};
    ASSERT_EQ(stops.size(), names.size());
    for (size_t i = 0; i < stops.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(std::string(stops[i].name), names[i]);
        EXPECT_EQ(stops[i].leg, legs[i]);
        EXPECT_NE(stops[i].sendTo, nullptr);
        EXPECT_NE(stops[i].arrive, nullptr);
    }
    // The same list every time: customers spawned later walk the same visit.
    EXPECT_EQ(&CustomerStops(), &stops);
}

}  // namespace
}  // namespace sr
