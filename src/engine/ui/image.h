#pragma once
// Images of the interface: a sprite tinted by a colour, optionally filled.
//
// - `fillAmount` always reads in 0 ... 1: values set from code or content are
//   clamped (NaN reads as 0). It matters only for the Filled type.
// - `raycastTarget`: the image takes touches over its rect, so controls and
//   the touch field below it in drawing order do not get them (a touch taken
//   by an image goes to the nearest button or other control among its
//   parents, if any). Off by default: plain pictures let touches through.

#include "engine/types.h"
#include "engine/ui/sprite.h"

namespace sr {

enum class ImageType { Simple, Sliced, Filled };
SR_ENUM_NAMES(ImageType, "Simple", "Sliced", "Filled");

enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
SR_ENUM_NAMES(FillMethod, "Horizontal", "Vertical", "Radial90", "Radial180", "Radial360");

class Image final : public Behaviour {
public:
    int frameHooks() const override { return 0; }  // driven by its service
    Sprite sprite;
    Color color{1, 1, 1, 1};
    ImageType type = ImageType::Simple;  // content field "imageType"
    FillMethod fillMethod = FillMethod::Horizontal;
    // Where the fill starts: for Horizontal 0 = left, 1 = right; for Vertical
    // 0 = bottom, 1 = top; for the radial methods the edge (0 bottom, 1 right,
    // 2 top, 3 left).
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    bool raycastTarget = false;

    float fillAmount() const;
    void SetFillAmount(float amount);

    static void Describe(TypeInfo<Image>& t);

private:
    float fillAmount_ = 1;
};

}  // namespace sr
