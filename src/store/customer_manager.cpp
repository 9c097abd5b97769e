// The customer spawner (see customer_manager.h).

#include "store/customer_manager.h"

#include <algorithm>

#include "store/customer_ai.h"
#include "store/stall.h"
#include "store/try_room.h"

namespace sr {

// Clones the customer template at the spawning point, binds the clone to the stall and try room it
// is given, and starts its visit. The references it keeps to spawned customers turn empty once a
// customer is destroyed, so spawning prunes them and counting skips them. A content check reports
// a missing template or spawning point.
SR_COMPONENT(CustomerManager);

namespace {
void CheckCustomerManager(const CustomerManager& m, LoadContext& ctx) {
    if (!m.CustomerPrefeb) {
        PathScope p(ctx, "CustomerPrefeb");
        ctx.Fail(
            "names no customer template: give {\"template\": ...} of an object with a CustomerAI");
    }
    if (!m.SpawningPosition) {
        PathScope p(ctx, "SpawningPosition");
        ctx.Fail("names no spawning point: give the path of the store's door point");
    }
}
SR_CONTENT_CHECK(CustomerManager, CheckCustomerManager);
}  // namespace

void CustomerManager::Describe(TypeInfo<CustomerManager>& t) {
    t.field("SpawningPosition", &CustomerManager::SpawningPosition)
        .field("CustomerPrefeb", &CustomerManager::CustomerPrefeb)
        .field("AllMat", &CustomerManager::AllMat)
        .field("Hairs", &CustomerManager::Hairs);
}

void CustomerManager::NewCustomer(Stall* _stall, TryRoom* _TryRoom) {
    if (!CustomerPrefeb || !SpawningPosition) return;
    GameObject& copy = Instantiate(CustomerPrefeb->gameObject(), SpawningPosition->position(),
                                   SpawningPosition->rotation(), &transform());
    Temp = copy.GetComponent<CustomerAI>();
    if (!Temp) return;
    Temp->_stall = _stall;
    Temp->_tryRoom = _TryRoom;
    // Setup sends the customer to _stall and marks that stall as dealing with one, so the stall
    // must be bound before this call.
    Temp->Setup();
    std::erase_if(AllCustomers, [](const Ref<CustomerAI>& c) { return !c; });
    AllCustomers.push_back(Temp);
}

// The list's size would be too high here, since customers destroyed after the last spawn still
// have entries.
int CustomerManager::CustomersInStore() const {
    return int(std::count_if(AllCustomers.begin(), AllCustomers.end(),
                             [](const Ref<CustomerAI>& c) { return bool(c); }));
}

}  // namespace sr
