#pragma once
// What one frame shows, gathered from the world before anything is drawn.
//
// The scene reader fills these plain lists from the engine's objects; the
// renderers only read them. Keeping the two apart lets the renderers be
// exercised with hand-made frames and keeps GL out of the reading code.

#include <glm/mat4x4.hpp>
#include <string>
#include <variant>
#include <vector>

#include "engine/math.h"
#include "present/mesh_library.h"

namespace sr::present {

struct MeshInstance {
    const MeshData* mesh = nullptr;
    glm::mat4 model{1.0f};
    Vec4 color{1, 1, 1, 1};
};

// Billboard particle looks, one cell each in the particle atlas.
enum class ParticleSprite {
    Soft,
    Dollar,
    Heart,
    Star,
    Sparkle,
    EmojiHappy,
    EmojiSad,
    EmojiWow,
    EmojiLove,
    Confetti,
    Count
};

struct Billboard {
    Vec3 position{0, 0, 0};
    float size = 0.3f;  // world units
    Vec4 color{1, 1, 1, 1};
    float rotation = 0;  // radians, on screen
    ParticleSprite sprite = ParticleSprite::Soft;
};

struct ShadowBlob {
    Vec3 position{0, 0, 0};  // on the ground
    float radius = 0.4f;
    float strength = 0.35f;
};

// A text drawn at a point of the world (labels on panels and steps).
struct WorldLabel {
    std::string text;
    Vec3 position{0, 0, 0};
    float worldHeight = 0.5f;  // letter height in world units
    Vec4 color{1, 1, 1, 1};
    Vec4 outline{0, 0, 0, 1};
    // The width of the panel the label sits on (world units; 0: none). A label
    // on a panel fits within it and keeps its place; free labels (amounts
    // floating over the runner) step aside for it.
    float panelWidth = 0;
    // A label the player carries (his amount): it may sit over him.
    bool onPlayer = false;
};

// A flat picture placed in the world (price panels, signs): centre and the
// half-extents of its sides.
struct WorldSprite {
    Vec3 position{0, 0, 0};
    Vec3 right{1, 0, 0};  // full width along the object's right axis
    Vec3 up{0, 1, 0};     // full height along its up axis
    Vec4 color{1, 1, 1, 1};
    int icon = 0;  // an Icon value; 0 for a plain shape
    float cornerFraction = 0;
    std::string image;
    int order = 0;
};

struct SceneView {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    Vec3 eye{0, 0, 0};
    // Sky: an RGBA ramp, bottom of the sky at u = 0, top at u = 1.
    std::vector<uint8_t> skyRamp;
    int skyRampWidth = 0, skyRampHeight = 0;
    Vec3 clearColor{0.55f, 0.75f, 0.95f};
    bool fog = false;
    Vec3 fogColor{0.8f, 0.9f, 1.0f};
    int fogMode = 0;  // 0 linear (start, end), 1 exponential, 2 exponential squared
    float fogStart = 30, fogEnd = 120;
    float fogDensity = 0.01f;
    Vec3 lightDirection{0.3f, 0.8f, -0.5f};  // toward the light
    Vec3 lightColor{0.75f, 0.72f, 0.68f};
    Vec3 ambient{0.45f, 0.48f, 0.55f};
    std::vector<MeshInstance> opaque;
    std::vector<MeshInstance> transparent;
    std::vector<ShadowBlob> shadows;
    std::vector<Billboard> billboards;
    std::vector<WorldLabel> labels;
    // The player's body as a box in the world (hasPlayer: one is on the scene).
    // Labels behind him dim where they would cover him.
    bool hasPlayer = false;
    Vec3 playerMin{0, 0, 0}, playerMax{0, 0, 0};
    std::vector<WorldSprite> sprites;  // drawn over the scene, in order
    // The most pixels the 3D pass draws (0: the screen's own); a bigger
    // screen gets it drawn smaller and stretched (see quality.h).
    long scenePixelCap = 0;
};

// ---- interface ------------------------------------------------------------------------

struct PixelRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // bottom-left origin
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
};

// Procedural icons, one cell each in the icon atlas.
enum class Icon {
    None,
    Coin,
    Star,
    StarEmpty,
    Heart,
    Lock,
    Gear,
    Sound,
    SoundOff,
    Vibrate,
    VibrateOff,
    Close,
    Play,
    Arrow,
    Hand,
    Video,
    Check,
    Gift,
    Shirt,
    EmojiHappy,
    EmojiSad,
    EmojiWow,
    EmojiLove,
    Cash,
    Ring,
    Needle,
    Burst,
    Logo,
    ArrowsLeftRight,
    Count
};

enum class FillMethod { None, Horizontal, Vertical, Radial };

struct UiRect {
    PixelRect rect;
    Vec4 color{1, 1, 1, 1};
    float cornerRadius = 0;  // pixels; >= half the short side makes a pill
    bool circle = false;
    Icon icon = Icon::None;
    FillMethod fill = FillMethod::None;
    float fillAmount = 1;
    int fillOrigin = 0;       // 0 from left/bottom, 1 from right/top
    Vec4 border{0, 0, 0, 0};  // colour of a thin darker rim; a = 0 for none
    float rotation = 0;       // radians, counter-clockwise about `pivot`
    Vec2 pivot{0, 0};         // pixels; used when rotation is not 0
    // A picture file (content/textures/<name>.png) drawn instead of a shape.
    std::string image;
};

enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };

struct UiText {
    std::string text;
    PixelRect box;
    float size = 32;  // pixels per em
    Vec4 color{1, 1, 1, 1};
    Vec4 outline{0, 0, 0, 0.85f};
    float outlineWidth = 0.18f;  // fraction of the em; 0 for none
    TextAlign align = TextAlign::Center;
    TextVAlign valign = TextVAlign::Middle;
    bool wrap = false;
    bool shrinkToFit = false;
};

using UiCommand = std::variant<UiRect, UiText>;

struct UiFrame {
    std::vector<UiCommand> commands;  // back to front
    // A screen covers the whole world (an end screen's dimmer): the world's
    // labels are not drawn over it.
    bool coversWorld = false;
    // Where the interface holds something a world label must not hide (the
    // store's stick ring): labels there are dimmed like over the player.
    std::vector<PixelRect> dimsWorldLabels;
};

// Where a text was drawn, for the layout checks of the screenshot tests: one
// record per text, its glyphs' outer rectangle in pixels (bottom-left origin).
enum class TextLayer { World, Interface };
struct DrawnText {
    std::string text;
    PixelRect rect;
    TextLayer layer = TextLayer::Interface;
    float alpha = 1;  // of its letters (a dimmed label is below 1)
};

}  // namespace sr::present
