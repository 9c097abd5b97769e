// The presentation's GL resources and the order of the passes.

#include "present/presenter.h"

#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "present/scene_renderer.h"
#include "present/sprite_atlas.h"
#include "present/ui_renderer.h"

namespace sr::present {

Presenter::Presenter() : font_(std::make_unique<Font>(DefaultFontPath())) {
    const Font* font = font_.get();
    particles_ = std::make_unique<SpriteAtlas>(
        64, int(ParticleSprite::Count), [font](SpriteSheet& cell, int look) {
            PaintParticle(*font, ParticleSprite(look), cell, 0);
        });
    icons_ = std::make_unique<SpriteAtlas>(
        96, int(Icon::Count),
        [font](SpriteSheet& cell, int look) { PaintIcon(*font, Icon(look), cell, 0); });
    scene_ = std::make_unique<SceneRenderer>(*particles_);
    ui_ = std::make_unique<UiRenderer>(*font_, *icons_);
}

Presenter::~Presenter() = default;

void Presenter::SetImageFolder(const std::filesystem::path& folder) {
    ui_->SetImageFolder(folder);
}

const std::vector<DrawnText>& Presenter::drawnTexts() const {
    return ui_->drawnTexts();
}

int Presenter::drawCalls() const {
    return drawCalls_;
}

namespace {

bool Overlap(const PixelRect& a, const PixelRect& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

PixelRect Grown(const PixelRect& r, float by) {
    return {r.x0 - by, r.y0 - by, r.x1 + by, r.y1 + by};
}

}  // namespace

bool PlayerOnScreen(const SceneView& scene, int width, int height, PixelRect& out) {
    if (!scene.hasPlayer) return false;
    const glm::mat4 vp = scene.projection * scene.view;
    out = {1e9f, 1e9f, -1e9f, -1e9f};
    for (int c = 0; c < 8; ++c) {
        Vec3 p(c & 1 ? scene.playerMax.x : scene.playerMin.x,
               c & 2 ? scene.playerMax.y : scene.playerMin.y,
               c & 4 ? scene.playerMax.z : scene.playerMin.z);
        Vec4 clip = vp * Vec4(p, 1);
        if (clip.w <= 0.05f) return false;
        float x = (clip.x / clip.w * 0.5f + 0.5f) * float(width);
        float y = (clip.y / clip.w * 0.5f + 0.5f) * float(height);
        out.x0 = std::min(out.x0, x);
        out.y0 = std::min(out.y0, y);
        out.x1 = std::max(out.x1, x);
        out.y1 = std::max(out.y1, y);
    }
    return true;
}

void Presenter::ProjectLabels(const SceneView& scene, int width, int height, const Font& font,
                              UiFrame& out, const std::vector<PixelRect>& dimUnder) {
    glm::mat4 vp = scene.projection * scene.view;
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

    struct Placed {
        float depth;
        bool onPanel;
        bool onPlayer;
        UiText text;
        PixelRect ink;  // where its letters will be, roughly
    };
    std::vector<Placed> placed;
    const float screenH = float(height);
    for (const WorldLabel& l : scene.labels) {
        Vec4 clip = vp * Vec4(l.position, 1);
        if (clip.w <= 0.05f) continue;
        Vec3 ndc = Vec3(clip) / clip.w;
        if (ndc.z > 1 || std::abs(ndc.x) > 1.5f || std::abs(ndc.y) > 1.5f) continue;
        float px = (ndc.x * 0.5f + 0.5f) * float(width);
        float py = (ndc.y * 0.5f + 0.5f) * float(height);
        float size = l.worldHeight * scene.projection[1][1] * screenH * 0.5f / clip.w;
        if (size < 5) continue;  // too far off to read
        UiText t;
        t.text = l.text;
        t.size = size * 1.35f;  // em size for a cap height of about worldHeight
        t.color = l.color;
        t.outline = l.outline;
        t.outlineWidth = 0.12f;
        float inkWidth = font.Measure(t.text, t.size);
        if (l.panelWidth > 0) {
            // Within the panel, with a margin on both sides.
            float room =
                0.82f * l.panelWidth * scene.projection[0][0] * float(width) * 0.5f / clip.w;
            if (inkWidth > room && inkWidth > 0) {
                t.size *= room / inkWidth;
                inkWidth = room;
            }
        }
        // Never wider than the screen.
        const float screenRoom = 0.92f * float(width);
        if (inkWidth > screenRoom) {
            t.size *= screenRoom / inkWidth;
            inkWidth = screenRoom;
        }
        // A label rushing past the camera fades instead of filling the screen.
        float tall = t.size / screenH;
        if (tall > 0.1f) {
            float fade = std::clamp(1 - (tall - 0.1f) / 0.06f, 0.0f, 1.0f);
            t.color.w *= fade;
            t.outline.w *= fade;
            if (t.color.w < 0.02f) continue;
        }
        // Its letters with their outline, as the interface pass will draw them.
        const float rim = t.outlineWidth * t.size;
        const float half = 0.5f * (font.ascent(t.size) - font.descent(t.size)) + rim;
        t.box = {px - 2000, py - size * 2, px + 2000, py + size * 2};
        PixelRect ink{px - inkWidth * 0.5f - rim, py - half, px + inkWidth * 0.5f + rim, py + half};
        // Wholly off the screen it is not seen; partly off, it moves in.
        if (ink.x1 <= 0 || ink.x0 >= float(width) || ink.y1 <= 0 || ink.y0 >= screenH) continue;
        float dx = std::max(0.0f, -ink.x0) - std::max(0.0f, ink.x1 - float(width));
        float dy = std::max(0.0f, -ink.y0) - std::max(0.0f, ink.y1 - screenH);
        ink = {ink.x0 + dx, ink.y0 + dy, ink.x1 + dx, ink.y1 + dy};
        t.box = {t.box.x0 + dx, t.box.y0 + dy, t.box.x1 + dx, t.box.y1 + dy};
        placed.push_back({clip.w, l.panelWidth > 0, l.onPlayer, std::move(t), ink});
    }
    // Who keeps its place: labels on panels, then the free ones; nearer first.
    std::vector<size_t> order(placed.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (placed[a].onPanel != placed[b].onPanel) return placed[a].onPanel;
        return placed[a].depth < placed[b].depth;
    });
    std::vector<PixelRect> taken;
    std::vector<bool> shown(placed.size(), false);
    for (size_t i : order) {
        Placed& p = placed[i];
        const float gap = std::max(2.0f, 0.06f * p.text.size);
        auto clear = [&](const PixelRect& r) {
            PixelRect g = Grown(r, gap);
            return std::none_of(taken.begin(), taken.end(),
                                [&](const PixelRect& t) { return Overlap(g, t); });
        };
        float lift = 0;
        if (!clear(p.ink)) {
            if (p.onPanel) continue;  // behind a nearer panel's label
            // Step up, a little at a time, to at most three lines higher.
            const float step = 0.25f * p.ink.height();
            bool found = false;
            for (lift = step; lift <= 3 * p.ink.height() + 0.5f; lift += step) {
                PixelRect up = p.ink;
                up.y0 += lift;
                up.y1 += lift;
                if (clear(up)) {
                    found = true;
                    break;
                }
            }
            if (!found) continue;
        }
        p.ink.y0 += lift;
        p.ink.y1 += lift;
        p.text.box.y0 += lift;
        p.text.box.y1 += lift;
        if (lift > 0 && p.ink.y1 > screenH) continue;  // stepped up off the screen
        taken.push_back(p.ink);
        shown[i] = true;
    }
    // A label that would cover the player dims so he stays in sight (the camera
    // looks down on him, so a label a little behind him reads as over his
    // head); his own amount stays as it is.
    // The same under the stick's ring, which the thumb keeps finding.
    PixelRect player;
    const bool playerShown = PlayerOnScreen(scene, width, height, player);
    for (Placed& p : placed) {
        if (p.onPlayer) continue;
        const bool covers = (playerShown && Overlap(p.ink, player)) ||
                            std::any_of(dimUnder.begin(), dimUnder.end(),
                                        [&](const PixelRect& r) { return Overlap(p.ink, r); });
        if (!covers) continue;
        p.text.color.w *= kLabelOverPlayerAlpha;
        p.text.outline.w *= kLabelOverPlayerAlpha;
    }
    std::vector<size_t> draw;
    for (size_t i = 0; i < placed.size(); ++i)
        if (shown[i]) draw.push_back(i);
    std::stable_sort(draw.begin(), draw.end(),
                     [&](size_t a, size_t b) { return placed[a].depth > placed[b].depth; });
    for (size_t i : draw) out.commands.push_back(std::move(placed[i].text));
}

void Presenter::PrepareAhead() {
    // A little a frame, so no frame takes long: glyphs first (every text needs
    // them), then the looks of the play (particles), then the icons.
    if (aheadDone_) return;
    bool more = font_->BakeAhead(2);
    if (!more) more = particles_->PaintAhead(1);
    if (!more) more = icons_->PaintAhead(1);
    aheadDone_ = !more;
#ifdef __GLIBC__
    // Start-up is over: the loading buffers, the painting scratch and what the
    // GL driver freed after compiling go back to the system.
    if (aheadDone_) malloc_trim(0);
#endif
}

void Presenter::Render(const SceneView& scene, const UiFrame& ui, int width, int height) {
    ui_->ClearDrawnTexts();
    labels_.commands.clear();
    drawCalls_ = 0;
    // Behind an opaque full-screen backdrop (the privacy terms, a loading
    // screen) neither the world nor the interface under it is drawn.
    const UiRenderer::Backdrop backdrop = ui_->FindBackdrop(ui, width, height);
    if (backdrop.command < 0) {
        scene_->Draw(scene, width, height);
        if (!ui.coversWorld)
            ProjectLabels(scene, width, height, *font_, labels_, ui.dimsWorldLabels);
        ui_->Draw(labels_, width, height, TextLayer::World);
        drawCalls_ = ui_->drawCalls() + scene_->drawCalls();
    }
    ui_->Draw(ui, width, height, TextLayer::Interface, &backdrop);
    drawCalls_ += ui_->drawCalls();
    PrepareAhead();
}

}  // namespace sr::present
