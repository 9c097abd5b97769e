// A button's press animation and its follow-up.
//
// - The follow-up is cancelled when the object is deactivated, so a panel
//   closed within the delay does not fire it.

#include "ui/button_animation.h"

#include "engine/anim/animator.h"
#include "engine/ui/button.h"

namespace sr {

SR_COMPONENT(AnimationControll);

void AnimationControll::Describe(TypeInfo<AnimationControll>& t) {
    t.field("btn", &AnimationControll::btn)
        .field("Anim", &AnimationControll::Anim)
        .field("delay", &AnimationControll::delay)
        .field("OnDelayClick", &AnimationControll::OnDelayClick)
        .method("OnClick", &AnimationControll::OnClick)
        .method("CloseOnly", &AnimationControll::CloseOnly)
        .method("Delay", &AnimationControll::Delay);
}

void AnimationControll::Start() {
    Button* b = GetComponent<Button>();
    if (!b) b = btn.get();
    if (!b) return;
    Ref<AnimationControll> self(this);
    b->onClick.AddListener([self] {
        if (self) self->OnClick();
    });
}

void AnimationControll::OnClick() {
    CloseOnly();
    Invoke("Delay", delay);
}

void AnimationControll::CloseOnly() {
    if (auto* a = GetComponent<Animator>()) a->Play(EnumName(Anim));
}

void AnimationControll::Delay() {
    OnDelayClick.Invoke();
}

void AnimationControll::OnDisable() {
    CancelInvoke();
}

}  // namespace sr
