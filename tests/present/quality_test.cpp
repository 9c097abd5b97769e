// The graphics quality levels in the window: level 0 (phones with less than
// 4 GB) leaves out shadows and half the particles; every level caps the pixels
// of the 3D pass.

#include "present/quality.h"

#include <gtest/gtest.h>

#include "engine/fx/particle_system.h"
#include "engine/render/renderer.h"
#include "present/frame.h"
#include "present/scene_reader.h"
#include "support/world_fixture.h"

namespace sr::present {
namespace {

class QualityTest : public test::WorldTest {};

TEST_F(QualityTest, LevelZeroDrawsNoShadowsAndHalfTheParticles) {
    LoadSceneJson(R"({"objects": [
      {"name": "Runner", "components": [{"type": "SkinnedMeshRenderer", "castShadows": true}]},
      {"name": "Burst", "components": [{"type": "ParticleSystem", "playOnAwake": false,
        "looping": false, "duration": 5, "startLifetime": 5, "startSpeed": 0, "maxParticles": 50}]},
      {"name": "Spark", "components": [{"type": "ParticleSystem", "playOnAwake": false,
        "looping": false, "duration": 5, "startLifetime": 5, "startSpeed": 0, "maxParticles": 5}]}
    ]})");
    Find("Burst").GetComponent<ParticleSystem>()->Emit(9);
    Find("Spark").GetComponent<ParticleSystem>()->Emit(1);
    Step();

    struct Case {
        int level;
        size_t shadows, particles;
    };
    for (const Case& c : {Case{3, 1, 10}, Case{0, 0, 6}, Case{1, 1, 10}}) {
        SCOPED_TRACE(c.level);
        QualitySettings::SetQualityLevel(c.level);
        SceneReader reader;
        SceneView view;
        reader.ReadScene(world(), 1080, 1920, view);
        EXPECT_EQ(view.shadows.size(), c.shadows);
        EXPECT_EQ(view.billboards.size(), c.particles);  // 5 of 9, and the single spark
    }
}

TEST(ScenePassSize, KeepsSmallScreensAndScalesBigOnesWithinTheCap) {
    struct Case {
        int width, height;
        long cap;
        int wantWidth, wantHeight;
    };
    const long hd = 1280L * 720L;
    for (const Case& c : {
             Case{540, 960, hd, 540, 960},     // fits: the screen's own size
             Case{1280, 720, hd, 1280, 720},   // exactly the cap
             Case{1080, 1920, hd, 720, 1280},  // the phone: two thirds each way
             Case{2560, 1440, hd, 1280, 720}, Case{1080, 1920, 0, 1080, 1920},  // no cap
             Case{1081, 1921, hd, 720, 1279},  // rounded down, within the cap
             Case{8192, 16, 1000, 715, 1},     // a thin strip stays a pixel high
             Case{100, 100, 1, 1, 1},          // never below a pixel
         }) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const SceneSize got = ScenePassSize(c.width, c.height, c.cap);
        EXPECT_EQ(got.width, c.wantWidth);
        EXPECT_EQ(got.height, c.wantHeight);
        if (c.cap > 0) {
            EXPECT_LE(long(got.width) * got.height, std::max(c.cap, 1L));
        }
    }
    EXPECT_LT(QualityLookFor(0).scenePixelCap, QualityLookFor(3).scenePixelCap);
}

}  // namespace
}  // namespace sr::present
