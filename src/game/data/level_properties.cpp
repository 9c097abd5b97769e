// Level definitions and the per-level sky.
//
// - `_Reset` destroys the loaded content at once (not at the end of the
//   frame) and activates the level.
// - `SoftReset` / `SoftSet` visit the active gambling walls first, then the
//   active math walls, each in hierarchy order.
// - The sky cycles through the gradients by the completed-level count; the
//   ramp texture is 128 x 2, column x holding the gradient at x / 128.

#include "game/data/level_properties.h"

#include "engine/log.h"
#include "engine/render/render_settings.h"
#include "engine/render/texture.h"
#include "game/data/game_data.h"
#include "game/data/gate_types.h"

namespace sr {

SR_COMPONENT(LevelProperties);
SR_COMPONENT(MultiEnv);

void LevelProperties::Describe(TypeInfo<LevelProperties>& t) {
    t.field("InitCash", &LevelProperties::InitCash)
        .field("StartingPosition", &LevelProperties::StartingPosition)
        .field("Path", &LevelProperties::Path)
        .field("NextUnlock", &LevelProperties::NextUnlock)
        .field("Ending", &LevelProperties::Ending)
        .field("obj", &LevelProperties::obj)
        .method("_Reset", &LevelProperties::_Reset)
        .method("SoftReset", &LevelProperties::SoftReset)
        .method("SoftSet", &LevelProperties::SoftSet)
        .routine("loadResorce", &LevelProperties::loadResorce);
}

bool LevelProperties::ApplyContentChange(const Component& fresh,
                                         const std::vector<const FieldDesc*>& changed,
                                         CloneContext& map) {
    if (gameObject().activeInHierarchy()) return false;  // the level being played
    return Behaviour::ApplyContentChange(fresh, changed, map);
}

void LevelProperties::_Reset() {
    if (obj) DestroyImmediate(obj.get());
    gameObject().SetActive(true);
}

void LevelProperties::SoftReset() {
    for (const GateType& gate : GateTypes::All()) gate.reset(gameObject());
}

void LevelProperties::SoftSet() {
    for (const GateType& gate : GateTypes::All()) gate.setup(gameObject());
}

Routine LevelProperties::loadResorce() {
    ResourceRequest request = LoadTemplateAsync(Path);
    while (!request.isDone()) co_await NextFrame();
    Debug::Log(Path);
    GameObject* asset = request.asset();
    if (!asset) {
        Debug::LogError("level \"" + gameObject().Path() + "\": no content template at \"" + Path +
                        "\"");
        co_return;
    }
    obj = &Instantiate(*asset, transform().position(), transform().rotation(), &transform());
}

// ---- MultiEnv ------------------------------------------------------------------------

void MultiEnv::Describe(TypeInfo<MultiEnv>& t) {
    t.field("SkyMat", &MultiEnv::SkyMat)
        .field("skys", &MultiEnv::skys)
        .method("Set", &MultiEnv::Set);
}

namespace {
void CheckMultiEnv(const MultiEnv& m, LoadContext& ctx) {
    if (m.skys.empty()) {
        PathScope s(ctx, "skys");
        ctx.Fail("the environment needs at least one sky gradient");
    }
}
SR_CONTENT_CHECK(MultiEnv, CheckMultiEnv);
}  // namespace

void MultiEnv::Start() {
    int n = int(skys.size());
    if (n == 0) return;
    Set(((GameData::VisibleLevelId() % n) + n) % n);
}

void MultiEnv::Set(int index) {
    if (index < 0 || size_t(index) >= skys.size()) {
        Debug::LogError("MultiEnv: no sky gradient " + std::to_string(index));
        return;
    }
    TexturePtr ramp = CreateRampTexture(index);
    if (SkyMat) SkyMat->SetTexture("_RampTex", ramp);
    RenderSettings::Current().fogColor = skys[size_t(index)].Evaluate(0.5f);
}

TexturePtr MultiEnv::CreateRampTexture(int index) {
    if (index < 0 || size_t(index) >= skys.size()) return nullptr;
    const Gradient& sky = skys[size_t(index)];
    auto ramp = std::make_shared<Texture>(128, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 128; ++x) ramp->SetPixel(x, y, sky.Evaluate(float(x) / 128.0f));
    ramp->Apply();
    return ramp;
}

}  // namespace sr
