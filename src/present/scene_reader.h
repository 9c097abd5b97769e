#pragma once
// Reads what to draw from the world's objects into a SceneView and a
// UiFrame. Reading never changes game state: no material copies are made, no
// component is added, no hook runs.

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/ui/ui_service.h"
#include "present/frame.h"

namespace sr::present {

class Font;

class SceneReader {
public:
    // `width` and `height`: the framebuffer in pixels (the world's screen size).
    void ReadScene(World& world, int width, int height, SceneView& out);
    void ReadInterface(World& world, int width, int height, const Font& font, UiFrame& out);

private:
    // What a mesh name resolves to, worked out once per name.
    struct MeshLook {
        const MeshData* mesh = nullptr;
        bool person = false;
        bool blob = false;
        std::string canonical;  // the library's name ("" for unknown meshes)
        bool gambling = false;  // moved by its gambling object's outcome state
    };
    const MeshLook& LookOf(const std::string& meshName);
    std::unordered_map<std::string, MeshLook> looks_;
    void ReadWorldSprites(World& world, SceneView& scene);
    // The world around the road: water or ground on both sides and props
    // along the way, in the look of the level's sky.
    void AddScenery(SceneView& out);
    Vec3 SkyAt(float u) const;       // the sky ramp's colour, 0 at the horizon
    std::vector<glm::mat4> tracks_;  // this frame's road pieces
    // Filled images standing in the world (the store supplier's bar), drawn
    // as a bar of their fill over their parent's box (world_bars.cpp).
    void ReadWorldBars(World& world, SceneView& scene);
    // Gate panes seen last frame, and the flashes of panes just taken: a
    // pane that goes (the runner ran through it) flares up and pops away.
    struct Pane {
        Vec3 position, right, up;
        Vec4 color;
    };
    struct Flash {
        Pane pane;
        double start;
    };
    std::unordered_map<uint64_t, Pane> panes_, panesNow_;
    std::vector<Flash> flashes_;
    std::vector<UiDrawItem> items_;
    uint64_t skyVersion_ = ~uint64_t(0);
    std::weak_ptr<void> skyTexture_;  // the ramp last read (it may be gone)
    std::vector<uint8_t> skyRamp_;
    int skyWidth_ = 0, skyHeight_ = 0;
};

}  // namespace sr::present
