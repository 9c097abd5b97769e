// The presentation's GL resources and the order of the passes.

#include "present/presenter.h"

#include <algorithm>

#include "present/scene_renderer.h"
#include "present/sprite_atlas.h"
#include "present/ui_renderer.h"

namespace sr::present {

Presenter::Presenter()
    : font_(std::make_unique<Font>(DefaultFontPath())),
      particles_(std::make_unique<SpriteAtlas>(PaintParticleSheet(*font_))),
      icons_(std::make_unique<SpriteAtlas>(PaintIconSheet(*font_))),
      scene_(std::make_unique<SceneRenderer>(*particles_)),
      ui_(std::make_unique<UiRenderer>(*font_, *icons_)) {}

Presenter::~Presenter() = default;

void Presenter::SetImageFolder(const std::filesystem::path& folder) {
    ui_->SetImageFolder(folder);
}

int Presenter::drawCalls() const {
    return scene_->drawCalls() + 1;
}

void Presenter::ProjectLabels(const SceneView& scene, int width, int height, UiFrame& out) {
    glm::mat4 vp = scene.projection * scene.view;
    struct Placed {
        float depth;
        UiText text;
    };
    auto toScreen = [&](Vec3 p, Vec2& px) {
        Vec4 clip = vp * Vec4(p, 1);
        if (clip.w <= 0.05f) return false;
        px = Vec2((clip.x / clip.w * 0.5f + 0.5f) * float(width),
                  (clip.y / clip.w * 0.5f + 0.5f) * float(height));
        return true;
    };
    // World sprites: their projected outline, as an upright rect.
    for (const WorldSprite& s : scene.sprites) {
        Vec2 c, r, u;
        if (!toScreen(s.position, c) || !toScreen(s.position + s.right * 0.5f, r) ||
            !toScreen(s.position + s.up * 0.5f, u))
            continue;
        float hw = std::max(std::abs(r.x - c.x), std::abs(u.x - c.x));
        float hh = std::max(std::abs(u.y - c.y), std::abs(r.y - c.y));
        if (hw < 1 || hh < 1) continue;
        UiRect rect;
        rect.rect = {c.x - hw, c.y - hh, c.x + hw, c.y + hh};
        rect.color = s.color;
        rect.icon = Icon(s.icon);
        rect.cornerRadius = s.cornerFraction * 2 * std::min(hw, hh);
        rect.image = s.image;
        out.commands.push_back(rect);
    }
    std::vector<Placed> placed;
    for (const WorldLabel& l : scene.labels) {
        Vec4 clip = vp * Vec4(l.position, 1);
        if (clip.w <= 0.05f) continue;
        Vec3 ndc = Vec3(clip) / clip.w;
        if (ndc.z > 1 || std::abs(ndc.x) > 1.5f || std::abs(ndc.y) > 1.5f) continue;
        float px = (ndc.x * 0.5f + 0.5f) * float(width);
        float py = (ndc.y * 0.5f + 0.5f) * float(height);
        float size = l.worldHeight * scene.projection[1][1] * float(height) * 0.5f / clip.w;
        if (size < 3) continue;
        UiText t;
        t.text = l.text;
        t.size = size * 1.35f;  // em size for a cap height of about worldHeight
        t.box = {px - 2000, py - size, px + 2000, py + size};
        t.color = l.color;
        t.outline = l.outline;
        t.outlineWidth = 0.12f;
        placed.push_back({clip.w, std::move(t)});
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.depth > b.depth; });
    for (auto& p : placed) out.commands.push_back(std::move(p.text));
}

void Presenter::Render(const SceneView& scene, const UiFrame& ui, int width, int height) {
    scene_->Draw(scene, width, height);
    labels_.commands.clear();
    ProjectLabels(scene, width, height, labels_);
    ui_->Draw(labels_, width, height);
    ui_->Draw(ui, width, height);
}

}  // namespace sr::present
