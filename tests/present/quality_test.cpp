// The graphics quality levels in the window: level 0 (phones with less than
// 4 GB) leaves out shadows and half the particles.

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

}  // namespace
}  // namespace sr::present
