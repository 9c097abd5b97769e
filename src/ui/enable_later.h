#pragma once
// Shows an object (its first child, after `action`) `time` seconds after it
// is enabled.

#include "engine/engine.h"

namespace sr {

class EnableLater : public Behaviour {
public:
    Ref<GameObject> obj;
    float time = 0;
    void delay();
    void action();
    static void Describe(TypeInfo<EnableLater>& t);

protected:
    void OnEnable() override;
};

}  // namespace sr
