// Images (see image.h).

#include "engine/ui/image.h"

#include <cmath>

namespace sr {

SR_COMPONENT(Image);

void Image::Describe(TypeInfo<Image>& t) {
    t.field("sprite", &Image::sprite)
        .field("color", &Image::color)
        .field("imageType", &Image::type)  // "type" names the component
        .field("fillMethod", &Image::fillMethod)
        .field("fillOrigin", &Image::fillOrigin)
        .field("fillClockwise", &Image::fillClockwise)
        .field("fillAmount", &Image::fillAmount_)
        .field("preserveAspect", &Image::preserveAspect)
        .field("raycastTarget", &Image::raycastTarget);
}

// Content may hold any number; the clamp happens on every read.
float Image::fillAmount() const {
    return std::isnan(fillAmount_) ? 0.0f : math::Clamp01(fillAmount_);
}

void Image::SetFillAmount(float amount) {
    fillAmount_ = std::isnan(amount) ? 0.0f : math::Clamp01(amount);
}

}  // namespace sr
