#pragma once
// A button's press animation (the Animator state named by `Anim`) with a
// follow-up call `delay` seconds later.

#include "engine/engine.h"

namespace sr {

class Button;

class AnimationControll : public Behaviour {
public:
    enum class animTypes : int { Close = 0, Pressed = 1 };
    Ref<Button> btn;
    animTypes Anim = animTypes::Close;
    float delay = 0.3f;
    Event OnDelayClick;

    void OnClick();
    void CloseOnly();
    void Delay();
    static void Describe(TypeInfo<AnimationControll>& t);

protected:
    void Start() override;
    void OnDisable() override;
};
SR_ENUM_NAMES(AnimationControll::animTypes, "Close", "Pressed");

}  // namespace sr
