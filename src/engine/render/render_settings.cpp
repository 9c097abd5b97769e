// The world's render settings and draw lists.
//
// - Settings start at their defaults with every scene load; a scene's
//   SceneRenderSettings copies its fields in when it wakes, before any Start,
//   so game code that changes the fog in Start (the sky by level) wins.

#include "engine/render/render_settings.h"

#include <algorithm>

#include "engine/render/light.h"
#include "engine/render/renderer.h"

namespace sr {

SR_COMPONENT(SceneRenderSettings);

RenderSettings& RenderSettings::Current() {
    return World::Current().Service<RenderService>().settings;
}

void SceneRenderSettings::Awake() {
    if (World* w = gameObject().world())
        w->Service<RenderService>().settings = static_cast<const RenderSettings&>(*this);
}

void RenderService::Add(Renderer& r) {
    r.listIndex_ = renderers_.size();
    renderers_.push_back(&r);
}

void RenderService::Remove(Renderer& r) {
    // Pooled objects (bills) come and go in hundreds: remove in constant time.
    size_t i = r.listIndex_;
    if (i >= renderers_.size() || renderers_[i] != &r) return;
    renderers_[i] = renderers_.back();
    renderers_[i]->listIndex_ = i;
    renderers_.pop_back();
}

void RenderService::Remove(Light& l) {
    auto it = std::find(lights_.begin(), lights_.end(), &l);
    if (it != lights_.end()) lights_.erase(it);
}

}  // namespace sr
