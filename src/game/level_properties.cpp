// Level definitions (placeholder bodies).

#include "game/level_properties.h"

namespace sr {

// Registers the level components and the fields content can set; at run time only _Reset changes
// anything.
SR_COMPONENT(LevelProperties);
SR_COMPONENT(MultiEnv);

void LevelProperties::Describe(TypeInfo<LevelProperties>& t) {
    t.field("InitCash", &LevelProperties::InitCash)
        .field("StartingPosition", &LevelProperties::StartingPosition)
        .field("Ending", &LevelProperties::Ending);
}
void LevelProperties::_Reset() {
    // A null obj is skipped, and the level's own object is activated either way.
    if (obj) DestroyImmediate(obj.get());
    gameObject().SetActive(true);
}
void LevelProperties::SoftReset() {}
void LevelProperties::SoftSet() {}
Routine LevelProperties::loadResorce() { co_return; }

void MultiEnv::Describe(TypeInfo<MultiEnv>&) {}
void MultiEnv::Set(int) {}
// Returns null for every argument, so callers must check before using the texture.
TexturePtr MultiEnv::CreateRampTexture(int) { return nullptr; }
void MultiEnv::Start() {}

}  // namespace sr
