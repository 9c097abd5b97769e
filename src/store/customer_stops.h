#pragma once
// The stops of a customer's visit, in the order it makes them: the stall,
// the try room, the cash counter and the way out. They are listed in one
// place, store/customer_stops.cpp; CustomerAI walks the list (Setup sends it
// to the first stop, NextStop to the one after). A new stop is one entry
// there, in its place in the visit.

#include <vector>

#include "store/customer_ai.h"

namespace sr {

struct CustomerStop {
    const char* name;
    CustomerAI::Leg leg;  // the customer's leg while it walks to the stop
    // Picks this customer's stop (its own stall or try room, the store's
    // counter) and sends it there, watching for its arrival; a customer with
    // no such stop is left as the stop decides (it stands, or gives up).
    void (*sendTo)(CustomerAI& customer);
    // What the customer does on arriving; it ends by sending the customer on
    // (NextStop), unless the stop keeps it and sends it on itself.
    void (*arrive)(CustomerAI& customer);
};

// In visiting order. Read-only.
const std::vector<CustomerStop>& CustomerStops();

}  // namespace sr
