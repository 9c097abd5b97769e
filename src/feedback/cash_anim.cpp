// Floating amount labels: each lives 1.5 s of frame time and tracks its
// world point on the screen.

#include "feedback/cash_anim.h"

#include "engine/camera/camera.h"
#include "engine/ui/text.h"

namespace sr {

// Generate starts a separate coroutine for each label, which holds its own copy and its own clock,
// so labels can overlap while sharing just the template and the parent transform.
SR_COMPONENT(CashAmount);
SR_COMPONENT(CashAnim);

void CashAmount::Describe(TypeInfo<CashAmount>& t) {
    t.field("txt", &CashAmount::txt);
}

void CashAnim::Describe(TypeInfo<CashAnim>& t) {
    t.field("PrefebObj", &CashAnim::PrefebObj);
}

CashAnim* CashAnim::Instance() {
    if (!instance) instance = FindFirstObjectOfType<CashAnim>();
    return instance.get();
}

void CashAnim::Generate(Ref<Transform> pos, std::string txt) {
    StartRoutine(Instantiate(pos, std::move(txt)));
}

Routine CashAnim::Instantiate(Ref<Transform> pos, std::string txt) {
    if (!PrefebObj) co_return;
    Ref<GameObject> copy(&sr::Instantiate(*PrefebObj, &transform()));
    if (auto* amount = copy->GetComponent<CashAmount>(); amount && amount->txt)
        amount->txt->text = txt;
    float t = 0;
    for (;;) {
        if (t >= 1) {
            if (copy) Destroy(copy.get());
            co_return;
        }
        Camera* cam = Camera::main();
        // References are tested again each frame because objects can vanish between frames; if the
        // point goes, the label stays where it last stood until its time runs out.
        if (copy && pos && cam)
            copy->transform().SetPosition(cam->WorldToScreenPoint(pos->position()));
        // t is the fraction of life used: a 0.03 s frame adds 0.02, so about 50 such frames end
        // it.
        t += Time::deltaTime() / 1.5f;
        co_await NextFrame();
    }
}

}  // namespace sr
