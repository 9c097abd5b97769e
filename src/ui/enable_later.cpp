/*
 * Hides the target on enable and shows it again through a delayed call; each step skips an unset
 * target.
 */
#include "ui/enable_later.h"

namespace sr {

SR_COMPONENT(EnableLater);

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

// With no child, obj keeps the target it had.
void EnableLater::action() {
    if (transform().childCount() > 0) obj = &transform().GetChild(0).gameObject();
}

}  // namespace sr
