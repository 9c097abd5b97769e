// Renderers and their material slots.
//
// - material() copies the shared material of slot 0 the first time it is used
//   and keeps the copy; later calls return the same copy.
// - Clones (Instantiate) share the original's slot materials and make their
//   own copies on their own first use.

#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/render/render_settings.h"
#include "engine/world.h"

namespace sr {

SR_COMPONENT(MeshRenderer);
SR_COMPONENT(SkinnedMeshRenderer);

MaterialPtr Renderer::sharedMaterial() const {
    return sharedMaterials.empty() ? nullptr : sharedMaterials.front();
}

void Renderer::SetSharedMaterial(MaterialPtr m) {
    if (sharedMaterials.empty()) sharedMaterials.resize(1);
    sharedMaterials[0] = std::move(m);
    if (!owned_.empty()) owned_[0] = false;
}

MaterialPtr& Renderer::Own(size_t slot) {
    if (sharedMaterials.size() <= slot) sharedMaterials.resize(slot + 1);
    if (owned_.size() < sharedMaterials.size()) owned_.resize(sharedMaterials.size(), false);
    MaterialPtr& m = sharedMaterials[slot];
    if (!owned_[slot]) {
        m = m ? m->Clone() : std::make_shared<Material>("Default (Instance)");
        owned_[slot] = true;
    }
    return m;
}

Material& Renderer::material() {
    return *Own(0);
}

void Renderer::SetMaterial(MaterialPtr m) {
    SetMaterial(0, std::move(m));
}

void Renderer::SetMaterial(size_t slot, MaterialPtr m) {
    if (sharedMaterials.size() <= slot) sharedMaterials.resize(slot + 1);
    if (owned_.size() < sharedMaterials.size()) owned_.resize(sharedMaterials.size(), false);
    sharedMaterials[slot] = std::move(m);
    owned_[slot] = true;
}

std::vector<MaterialPtr> Renderer::materials() {
    for (size_t i = 0; i < sharedMaterials.size(); ++i) Own(i);
    return sharedMaterials;
}

void Renderer::SetMaterials(std::vector<MaterialPtr> ms) {
    sharedMaterials = std::move(ms);
    owned_.assign(sharedMaterials.size(), true);
}

void Renderer::OnEnable() {
    if (World* w = gameObject().world()) w->Service<RenderService>().Add(*this);
}
void Renderer::OnDisable() {
    if (World* w = gameObject().world()) w->Service<RenderService>().Remove(*this);
}

}  // namespace sr
