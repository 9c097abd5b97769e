#pragma once
// Everything GL the window draws with: the font, the sprite sheets and the
// scene and interface renderers. Created once a GL context is current.

#include <filesystem>
#include <memory>

#include "present/font.h"
#include "present/frame.h"

namespace sr::present {

class SceneRenderer;
class UiRenderer;
class SpriteAtlas;

// The player's box on the screen (pixels, bottom-left origin); false when
// there is no player or he is behind the camera.
bool PlayerOnScreen(const SceneView& scene, int width, int height, PixelRect& out);

// How opaque a label stays where it would cover the player.
inline constexpr float kLabelOverPlayerAlpha = 0.25f;

class Presenter {
public:
    Presenter();
    ~Presenter();

    const Font& font() const { return *font_; }
    const SpriteAtlas& icons() const { return *icons_; }
    const SpriteAtlas& particles() const { return *particles_; }
    // Interface pictures are <folder>/<sprite name>.png where such a file exists.
    void SetImageFolder(const std::filesystem::path& folder);
    // Sky and meshes, world labels, then the interface on top.
    void Render(const SceneView& scene, const UiFrame& ui, int width, int height);
    int drawCalls() const;
    // Where the last frame's texts were drawn, world labels and interface.
    const std::vector<DrawnText>& drawnTexts() const;

    // World sprites and labels as screen rects and texts, farthest first. Labels
    // never overlap: a label on a panel fits within the panel, one behind a
    // nearer label is left out, and a free label (an amount over the runner)
    // moves up out of the way, or is left out when there is no room. Every label
    // is moved inside the screen, and one that would cover the player is
    // dimmed (his own amount is not).
    // Labels over one of `dimUnder` (screen rects the interface keeps in
    // sight, the stick's ring) are dimmed the same way.
    static void ProjectLabels(const SceneView& scene, int width, int height, const Font& font,
                              UiFrame& out, const std::vector<PixelRect>& dimUnder = {});

    // Whether every glyph and look is made (after a few dozen frames).
    bool preparedAll() const { return aheadDone_; }

private:
    // Makes some of the glyphs and looks no frame has needed yet.
    void PrepareAhead();

    std::unique_ptr<Font> font_;
    std::unique_ptr<SpriteAtlas> particles_, icons_;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<UiRenderer> ui_;
    UiFrame labels_;
    int drawCalls_ = 0;
    bool aheadDone_ = false;
};

}  // namespace sr::present
