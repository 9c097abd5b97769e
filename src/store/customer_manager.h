#pragma once
// Spawns the store's customers, each bound to a stall and a try room, and
// holds the outfit materials they change into.

#include <vector>

#include "engine/engine.h"
#include "engine/render/material.h"

namespace sr {

class CustomerAI;
class Stall;
class TryRoom;

class CustomerManager : public Behaviour {
public:
    Ref<Transform> SpawningPosition;
    Ref<CustomerAI> CustomerPrefeb;  // the customer template
    // Customers spawned, in order; those that have left read empty and are
    // dropped as new ones come.
    std::vector<Ref<CustomerAI>> AllCustomers;
    Ref<CustomerAI> Temp;             // the customer spawned last
    std::vector<MaterialPtr> AllMat;  // outfits; a stall's clothIndex picks one
    MaterialPtr Hairs;                // the hair a customer gets with its new outfit

    void NewCustomer(Stall* _stall, TryRoom* _TryRoom);
    // Customers in the store now.
    int CustomersInStore() const;

    static void Describe(TypeInfo<CustomerManager>& t);

protected:
    int frameHooks() const override { return 0; }
};

}  // namespace sr
