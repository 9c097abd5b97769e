#pragma once
// Drives every enabled animator once per frame (frame order step 6) and keeps
// the world's controllers loaded from content/anim/.
//
// - Animators advance in the order they were enabled; then the IK pass runs
//   for those with an IK layer, in the same order, layer by layer.
// - Animators enabled during the pass advance from the next frame on; those
//   disabled or destroyed during it are skipped at once.

#include <map>
#include <string>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/types.h"
#include "engine/world.h"

namespace sr {

class Animator;

class AnimationService : public WorldService {
public:
    static constexpr ServiceOrder kOrder = ServiceOrder::Animation;
    void Animate(float dt) override;

    // A controller by name (content/anim/<name>.json), loaded once.
    AnimatorControllerPtr Controller(const std::string& name, World& world);

    const std::vector<Animator*>& animators() const { return animators_; }

private:
    // Animators join and leave as they are enabled.
    friend class Animator;
    void Register(Animator& a, World& world);
    void Unregister(Animator& a);

    World* world_ = nullptr;
    std::vector<Animator*> animators_;  // null: removed during a pass
    bool walking_ = false;
    bool removed_ = false;
    std::map<std::string, AnimatorControllerPtr> controllers_;
};

}  // namespace sr
