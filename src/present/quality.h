#pragma once
// What the game's graphics quality levels mean in the window. The start-up
// scene sets the level from the device's memory: 0 below 4 GB, else 3.
//
// - Level 0 draws no shadows and one particle in two of each effect (an
//   effect with one particle keeps it).
// - Level 3, and any other level, draws everything.

namespace sr::present {

struct QualityLook {
    bool shadows = true;
    int particleStride = 1;  // draw every n-th particle of an effect
};

QualityLook QualityLookFor(int qualityLevel);

}  // namespace sr::present
