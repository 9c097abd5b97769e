#pragma once
// The world's render state: fog, sky, ambient light, and the lists of what
// the window draws.
//
// - RenderSettings::Current() is the current world's; every scene load resets
//   it to the defaults, and a scene sets its own with a SceneRenderSettings
//   component (copied in when the component wakes).
// - The RenderService keeps the enabled renderers (in no particular order) and
//   lights (in the order they were enabled), and the named materials of the world.

#include <map>
#include <string>
#include <vector>

#include "engine/render/material.h"
#include "engine/types.h"
#include "engine/world.h"

namespace sr {

class Renderer;
class Light;

enum class FogMode { Linear, Exponential, ExponentialSquared };
SR_ENUM_NAMES(FogMode, "Linear", "Exponential", "ExponentialSquared");

struct RenderSettings {
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    FogMode fogMode = FogMode::ExponentialSquared;
    float fogDensity = 0.01f;
    float fogStartDistance = 0;
    float fogEndDistance = 300;
    MaterialPtr skybox;
    Color ambientLight{0.2f, 0.2f, 0.2f, 1};

    template <class T>
    static void DescribeFields(TypeInfo<T>& type) {
        type.field("fog", &RenderSettings::fog)
            .field("fogColor", &RenderSettings::fogColor)
            .field("fogMode", &RenderSettings::fogMode)
            .field("fogDensity", &RenderSettings::fogDensity)
            .field("fogStartDistance", &RenderSettings::fogStartDistance)
            .field("fogEndDistance", &RenderSettings::fogEndDistance)
            .field("skybox", &RenderSettings::skybox)
            .field("ambientLight", &RenderSettings::ambientLight);
    }
    static void Describe(TypeInfo<RenderSettings>& type) { DescribeFields(type); }
    // Of the current world.
    static RenderSettings& Current();
};

// A scene's render settings, as content declares them (the same fields).
class SceneRenderSettings : public Behaviour, public RenderSettings {
public:
    int frameHooks() const override { return 0; }  // driven by its service
    static void Describe(TypeInfo<SceneRenderSettings>& type) { DescribeFields(type); }

protected:
    void Awake() override;
};

class RenderService : public WorldService {
public:
    static constexpr ServiceOrder kOrder = ServiceOrder::Render;
    RenderSettings settings;

    void SceneUnloading() override { settings = RenderSettings{}; }

    const std::vector<Renderer*>& renderers() const { return renderers_; }
    const std::vector<Light*>& lights() const { return lights_; }

    // A named material (content/materials/<name>.json), loaded once.
    MaterialPtr NamedMaterial(const std::string& name, World& world);

private:
    // Renderers and lights join and leave as they are enabled.
    friend class Renderer;
    friend class Light;
    void Add(Renderer& r);
    void Remove(Renderer& r);
    void Add(Light& l) { lights_.push_back(&l); }
    void Remove(Light& l);

    std::vector<Renderer*> renderers_;
    std::vector<Light*> lights_;
    std::map<std::string, MaterialPtr> materials_;
};

}  // namespace sr
