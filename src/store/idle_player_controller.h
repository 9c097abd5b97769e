#pragma once
// The store's side of the player character: the bags it carries, with its
// right hand on them while it carries any.

#include "engine/engine.h"

namespace sr {

class Animator;
class BagInHand;

class IdlePlayerController : public Behaviour {
public:
    Ref<Transform> HandIK;  // right-hand target while bags are carried
    Ref<Animator> Anim;
    Ref<BagInHand> _Bags;

    // The stored instance, or the scene's first one.
    static IdlePlayerController* Instance();

    // No bags: BagCount 0, every bag model hidden. Runs before the first frame.
    void Reset();
    void StartWorking() {}

    static void Describe(TypeInfo<IdlePlayerController>& t);

protected:
    int frameHooks() const override { return 0; }
    void Start() override;
    void OnAnimatorIK(int layer) override;
};

}  // namespace sr
