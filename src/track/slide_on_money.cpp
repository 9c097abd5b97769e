// The stairs ending (placeholder until the ending is built).

#include "track/slide_on_money.h"

#include "cash/cash_controller.h"

namespace sr {

SR_COMPONENT(SlideOnMoney);

void SlideOnMoney::Describe(TypeInfo<SlideOnMoney>& t) {
    t.field("canWork", &SlideOnMoney::canWork)
        .field("layer", &SlideOnMoney::layer)
        .field("KissPos", &SlideOnMoney::KissPos)
        .field("RotaitonCam", &SlideOnMoney::RotaitonCam)
        .field("multiplyer", &SlideOnMoney::multiplyer)
        .method("StartSliding", &SlideOnMoney::StartSliding);
}

void SlideOnMoney::StartSliding() {}
Routine SlideOnMoney::redusingMoney() { co_return; }
void SlideOnMoney::Start() {}
void SlideOnMoney::Update() {}

}  // namespace sr
