#pragma once
// One level's definition on the level's root object, and the per-level sky
// and fog colours.

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/render/material.h"
#include "game/data/game_enums.h"

namespace sr {

class LevelProperties : public Behaviour {
public:
    int InitCash = 0;
    Ref<Transform> StartingPosition;
    std::string Path;
    NextUnlockAdapter NextUnlock;
    endingStyle Ending = endingStyle::StairsEnding;
    Ref<GameObject> obj;  // content spawned by loadResorce

    void _Reset();
    void SoftReset();
    void SoftSet();
    Routine loadResorce();

    static void Describe(TypeInfo<LevelProperties>& t);

protected:
    // The level being played starts again when its definition changes: the
    // starting cash and the start are only read when a level begins.
    bool ApplyContentChange(const Component& fresh, const std::vector<const FieldDesc*>& changed,
                            CloneContext& map) override;
};

class MultiEnv : public Behaviour {
public:
    MaterialPtr SkyMat;  // the sky material; reads its ramp from "_RampTex"
    std::vector<Gradient> skys;

    void Set(int index);
    TexturePtr CreateRampTexture(int index);
    static void Describe(TypeInfo<MultiEnv>& t);

protected:
    void Start() override;
};

}  // namespace sr
