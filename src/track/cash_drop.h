#pragma once
// An obstacle on the money slide: a body tagged "Cash" entering it takes
// DropAmount from the slide's running total.

#include "engine/engine.h"

namespace sr {

class CashDrop : public Behaviour {
public:
    int DropAmount = 20;
    static void Describe(TypeInfo<CashDrop>& t);

protected:
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace sr
