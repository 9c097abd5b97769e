#pragma once
// What the game's graphics quality levels mean in the window. The start-up
// scene sets the level from the device's memory: 0 below 4 GB, else 3.
//
// - Level 0 draws no shadows and one particle in two of each effect (an
//   effect with one particle keeps it).
// - Level 3, and any other level, draws everything.
// - The 3D pass draws at most a set number of pixels (level 0: 960 x 540's,
//   other levels 1280 x 720's); a bigger screen gets the scene drawn smaller,
//   in its shape, and stretched over it with linear filtering, the interface
//   drawn on top at the screen's own resolution.

namespace sr::present {

struct QualityLook {
    bool shadows = true;
    int particleStride = 1;  // draw every n-th particle of an effect
    long scenePixelCap = 1280L * 720L;
};

QualityLook QualityLookFor(int qualityLevel);

// The size the 3D pass draws at for a screen of width x height under `cap`
// pixels (0: no cap): the screen's own size when it fits, else scaled down
// evenly, each side at least 1.
struct SceneSize {
    int width = 0, height = 0;
};
SceneSize ScenePassSize(int width, int height, long cap);

}  // namespace sr::present
