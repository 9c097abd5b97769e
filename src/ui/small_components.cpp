// Small interface pieces.
//
// - AnimationControll cancels its follow-up when deactivated, so a panel
//   closed within the delay does not fire it.
// - SequenceRandom refills an empty bag from its length before drawing.

#include "ui/small_components.h"

#include "engine/anim/animator.h"
#include "engine/ui/button.h"

namespace sr {

// A click here plays an animation state on the button's own object and books an event to follow
// after a delay, and an activation hides an object until its own delay has passed. Both waits go
// through Invoke with the name of a method that Describe also registers, so the string and the
// method's name must change together. The index bag keeps no link to either component: draws
// remove entries from it, and its remembered length fills it again.
SR_COMPONENT(AnimationControll);
SR_COMPONENT(EnableLater);
SR_COMPONENT(ToastExample);
SR_COMPONENT(CustomMenuDatabase);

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
    // A Button on this object wins over the one assigned in btn; with neither, no listener is
    // added and OnClick needs another caller.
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

void EnableLater::Describe(TypeInfo<EnableLater>& t) {
    t.field("obj", &EnableLater::obj)
        .field("time", &EnableLater::time)
        .method("delay", &EnableLater::delay)
        .method("action", &EnableLater::action);
}

void EnableLater::OnEnable() {
    if (obj) obj->SetActive(false);
    Invoke("delay", time);
}

void EnableLater::delay() {
    if (obj) obj->SetActive(true);
}

// Points obj at the first child for the next activation; without children obj keeps its old value.
void EnableLater::action() {
    if (transform().childCount() > 0) obj = &transform().GetChild(0).gameObject();
}

void SequenceRandom::InitilizeRandom(int length) {
    initlength = length;
    Rand.clear();
    for (int i = 0; i < length; ++i) Rand.push_back(i);
}

int SequenceRandom::getSequenceRandom() {
    if (Rand.empty()) InitilizeRandom(initlength);
    // A length of 0 or less leaves the bag empty even after the refill, so this second test keeps
    // Range and the indexing off an empty vector.
    if (Rand.empty()) return -1;
    int pos = Rand::Range(0, int(Rand.size()));
    int v = Rand[size_t(pos)];
    Rand.erase(Rand.begin() + pos);
    return v;
}

// With reset true the index is ignored. An added index lasts for one draw, since a refill holds
// just 0 to initlength - 1.
void SequenceRandom::AddIndex(bool reset, int index) {
    if (reset)
        Rand.clear();
    else
        Rand.push_back(index);
}

}  // namespace sr
