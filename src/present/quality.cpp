// The looks of the quality levels (see quality.h).

#include "present/quality.h"

#include <algorithm>
#include <cmath>

namespace sr::present {

QualityLook QualityLookFor(int qualityLevel) {
    QualityLook look;
    if (qualityLevel == 0) {
        look.shadows = false;
        look.particleStride = 2;
        look.scenePixelCap = 960L * 540L;
    }
    return look;
}

SceneSize ScenePassSize(int width, int height, long cap) {
    const double pixels = double(width) * double(height);
    if (cap <= 0 || pixels <= double(cap)) return {width, height};
    const double k = std::sqrt(double(cap) / pixels);
    // Rounded down, so the drawn size stays within the cap.
    return {std::max(1, int(double(width) * k)), std::max(1, int(double(height) * k))};
}

}  // namespace sr::present
