// The looks of the quality levels (see quality.h).

#include "present/quality.h"

namespace sr::present {

QualityLook QualityLookFor(int qualityLevel) {
    QualityLook look;
    if (qualityLevel == 0) {
        look.shadows = false;
        look.particleStride = 2;
    }
    return look;
}

}  // namespace sr::present
