// Reading the world for a frame.
//
// - The camera is the scene's main camera; without one the view looks down
//   the track from behind the origin, so a scene still shows something.
// - The sky is the ramp texture "_RampTex" of the render settings' skybox
//   material, for cameras that clear to the skybox; other cameras clear to
//   their background colour.
// - Renderers are drawn in the order the render service lists them; people
//   (skinned renderers and the person meshes) are posed from the animator on
//   their object or a parent, and get a blob shadow at their feet.
// - Materials with alpha below 1 are drawn in the see-through pass.

#include "present/scene_reader.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/animator.h"
#include "engine/camera/camera.h"
#include "engine/fx/particle_system.h"
#include "engine/input/joystick.h"
#include "engine/log.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui.h"
#include "engine/world.h"
#include "present/character.h"
#include "present/gambling_motion.h"
#include "present/image.h"
#include "present/looks.h"
#include "present/quality.h"

namespace sr::present {

namespace {

Vec3 Rgb(const Color& c) {
    return Vec3(c.r, c.g, c.b);
}
Vec4 Rgba(const Color& c) {
    return Vec4(c.r, c.g, c.b, c.a);
}

// The width of the plain panel beside a world label (a sibling sprite), in
// world units; 0 when the label stands free.
float PanelWidthBeside(const Text& t) {
    // Siblings are tried in child order and the first plain one settles the width, so a panel with
    // two plain sprites is measured by the earlier one. Sprites with an icon and inactive objects
    // are passed over.
    const Transform* parent = t.transform().parent();
    if (!parent) return 0;
    for (int i = 0; i < parent->childCount(); ++i) {
        const Transform& sibling = parent->GetChild(i);
        if (&sibling == &t.transform() || !sibling.gameObject().activeInHierarchy()) continue;
        if (auto* s = sibling.gameObject().GetComponent<SpriteRenderer>())
            if (s->enabled() && SpriteLookFor(s->sprite.name).icon == Icon::None)
                return std::abs(s->size.x * sibling.lossyScale().x);
    }
    return 0;
}

// A flat quad spanning `right` and `up` about `centre`, facing along `forward`.
glm::mat4 PaneMatrix(Vec3 centre, Vec3 right, Vec3 up, Vec3 forward) {
    // The columns are the pane's axes and centre, so a quad one unit wide comes out exactly as
    // long as `right` and `up`. The thin third column keeps the matrix invertible, which a zero
    // column would not.
    glm::mat4 m(1.0f);
    m[0] = Vec4(right, 0);
    m[1] = Vec4(up, 0);
    m[2] = Vec4(forward * 0.01f, 0);
    m[3] = Vec4(centre, 1);
    return m;
}

// Four thin bars around a pane.
void AddPaneRim(Vec3 centre, Vec3 right, Vec3 up, Vec3 forward, Vec4 color, SceneView& scene) {
    const float w = glm::length(right), h = glm::length(up);
    // A pane with no extent has no direction to normalise, and the divisions below would give NaN.
    if (w <= 0 || h <= 0) return;
    const Vec3 r = right / w, u = up / h;
    const float bar = 0.06f;
    // Pulled back against `forward` by a little more than the pane's own 0.01 depth, so the bars
    // do not share a plane with the glass and flicker.
    const Vec3 front = centre - forward * 0.012f;
    for (float side : {-1.0f, 1.0f}) {
        // Offsets use (h - bar) / 2 so a bar ends flush with the pane's edge: for h = 2 the bar is
        // centred at 0.97 and reaches 1.0. The side bars do the same with the width.
        scene.transparent.push_back(
            {&ProceduralMesh("Quad"),
             PaneMatrix(front + u * (side * (h - bar) * 0.5f), r * w, u * bar, forward), color});
        scene.transparent.push_back(
            {&ProceduralMesh("Quad"),
             PaneMatrix(front + r * (side * (w - bar) * 0.5f), r * bar, u * h, forward), color});
    }
}

// Takes the canonical name, not the renderer's mesh name; LookOf does the conversion before
// asking.
bool CastsBlob(const std::string& canonical) {
    return canonical == "Basketball" || canonical == "Dice" || canonical == "ChessPiece" ||
           canonical == "Gem" || canonical == "FlipCoin";
}

// Whether an object is the player or carried by him (under the object tagged
// "Player").
bool UnderPlayer(const GameObject& o) {
    // Starts at the object itself, so the tagged object counts as well as what hangs below it, at
    // any depth.
    for (const GameObject* g = &o; g; g = g->parent())
        if (g->CompareTag("Player")) return true;
    return false;
}

}  // namespace

// Resolves a mesh name once and keeps the answer, as ReadScene asks for each visible renderer on
// each frame. The entry holds a pointer to the mesh, so that mesh has to stay where it is as long
// as this reader lives.
const SceneReader::MeshLook& SceneReader::LookOf(const std::string& meshName) {
    auto it = looks_.find(meshName);
    if (it != looks_.end()) return it->second;
    MeshLook m;
    CharacterLook unused;
    // Asked here just for the yes or no. The look itself depends on the object's variant, so
    // ReadScene fetches it again per renderer and the result for variant 0 is dropped.
    m.person = CharacterLookFor(meshName, 0, unused);
    m.mesh = &ProceduralMesh(meshName);
    m.canonical = CanonicalMeshName(meshName);
    m.blob = CastsBlob(m.canonical);
    m.gambling = m.canonical == "Roulette" || m.canonical == "Dice" || m.canonical == "FlipCoin" ||
                 m.canonical == "Basketball" || m.canonical == "ChessPiece";
    return looks_.emplace(meshName, m).first->second;
}

// Rebuilds the view from nothing on each call. The order matters in places: the sky comes before
// the scenery, which takes its colours from it, and the renderers before the scenery too, since
// they supply the track pieces. The quality level is applied last, to what has been gathered.
void SceneReader::ReadScene(World& world, int width, int height, SceneView& out) {
    out.opaque.clear();
    out.transparent.clear();
    out.shadows.clear();
    out.billboards.clear();
    out.labels.clear();
    // Has to be reset with the lists: the player's box below is set by the first body found while
    // this is false, and a leftover true would keep last frame's box.
    out.hasPlayer = false;
    out.sprites.clear();

    // Without a render service the defaults of RenderSettings apply, no renderers are read and the
    // fixed light below stays.
    RenderService* render = world.FindService<RenderService>();
    const RenderSettings settings = render ? render->settings : RenderSettings{};

    // Camera ------------------------------------------------------------------
    Camera* cam = Camera::main();
    if (cam) {
        out.view = cam->worldToCameraMatrix();
        out.projection = cam->projectionMatrix();
        out.eye = cam->transform().position();
        out.clearColor = Rgb(cam->backgroundColor);
    } else {
        out.eye = {0, 8, -10};
        out.view = glm::lookAtLH(out.eye, Vec3(0, 0, 10), Vec3(0, 1, 0));
        // A window of height 0 would divide by zero, so it gets a square aspect.
        float aspect = height > 0 ? float(width) / float(height) : 1;
        out.projection = glm::perspectiveLH_NO(glm::radians(60.0f), aspect, 0.3f, 1000.0f);
    }

    // Sky -------------------------------------------------------------------------
    out.skyRamp.clear();
    // The ramp is cached with the texture it came from and that texture's version, so pixels are
    // converted or a file is read when one of the two changes, not on each frame. `out` gets its
    // own copy of the bytes.
    if (!cam || cam->clearFlags == CameraClearFlags::Skybox) {
        TexturePtr ramp = settings.skybox ? settings.skybox->GetTexture("_RampTex") : nullptr;
        if (ramp && skyTexture_.lock().get() == ramp.get() && ramp->version() == skyVersion_) {
            // Unchanged since the last frame.
        } else if (ramp && ramp->width() > 0 && ramp->height() > 0) {
            skyRamp_ = ramp->ToRGBA8();
            skyWidth_ = ramp->width();
            skyHeight_ = ramp->height();
            skyTexture_ = ramp;
            skyVersion_ = ramp->version();
        } else if (ramp && !ramp->image().empty()) {
            // An image from content/textures; a missing or broken file is said once.
            skyTexture_ = ramp;
            // Noted before the file is read, so a failed read counts as done for this version: the
            // next frame takes the unchanged branch instead of opening the file and warning again.
            skyVersion_ = ramp->version();
            // Emptied first so that a failed read leaves no ramp, rather than the previous sky's,
            // and the colour fallback below takes over.
            skyRamp_.clear();
            auto file = world.contentDir() / "textures" / (ramp->image() + ".png");
            try {
                Image img = ReadPng(file);
                skyRamp_ = std::move(img.rgba);
                skyWidth_ = img.width;
                skyHeight_ = img.height;
            } catch (const std::exception& e) {
                Debug::LogWarning(std::string("sky: ") + e.what());
            }
        }
        // The cached bytes are used just when they belong to this texture. A ramp that has neither
        // pixels nor an image name does not replace the cache, and this test keeps another
        // texture's sky from showing in its place.
        if (ramp && skyTexture_.lock().get() == ramp.get() && !skyRamp_.empty()) {
            out.skyRamp = skyRamp_;
            out.skyRampWidth = skyWidth_;
            out.skyRampHeight = skyHeight_;
        } else if (settings.skybox) {
            // A sky without a ramp: its colour, or the fog's.
            out.clearColor = Rgb(settings.skybox->color);
        }
    }

    // Fog, light ---------------------------------------------------------------------
    out.fog = settings.fog;
    out.fogColor = Rgb(settings.fogColor);
    out.fogMode = int(settings.fogMode);
    out.fogStart = settings.fogStartDistance;
    out.fogEnd = settings.fogEndDistance;
    out.fogDensity = settings.fogDensity;
    // Lifted and given a floor, so a black ambient still leaves 0.15 and shaded sides do not go
    // fully dark; 0.5 becomes 0.85.
    out.ambient = Rgb(settings.ambientLight) * 1.4f + Vec3(0.15f);
    // The light for scenes without an active directional one. The vector points towards the light,
    // hence its positive y.
    out.lightDirection = glm::normalize(Vec3(0.35f, 0.85f, -0.4f));
    out.lightColor = Vec3(0.64f, 0.62f, 0.58f);
    if (render) {
        for (Light* l : render->lights()) {
            if (!l || l->type != LightType::Directional || !l->gameObject().activeInHierarchy())
                continue;
            // Negated because a light's direction is the way it shines, while the view wants the
            // way to the light, as in the default above.
            out.lightDirection = -glm::normalize(l->direction());
            // The factor brings a white light of intensity 1 to 0.64, about as bright as the
            // default light.
            out.lightColor = Rgb(l->color) * l->intensity * 0.64f;
            // The first active directional light in the service's list wins; the others are
            // ignored.
            break;
        }
    }

    // Renderers ------------------------------------------------------------------------
    if (render) {
        for (Renderer* r : render->renderers()) {
            if (!r || !r->enabled() || !r->gameObject().activeInHierarchy()) continue;
            MaterialPtr mat = r->sharedMaterial();
            // A renderer without a material is drawn opaque white.
            Vec4 color = mat ? Rgba(mat->color) : Vec4(1);
            // Less than one step of an 8-bit channel, so nothing would be seen. Leaving here also
            // drops the object's shadow and, for the player's body, its box.
            if (color.w <= 0.003f) continue;
            glm::mat4 model = r->transform().localToWorldMatrix();

            const MeshLook& mesh = LookOf(r->mesh);
            CharacterLook look;
            bool skinned = dynamic_cast<SkinnedMeshRenderer*>(r) != nullptr;
            // Taken from the object's id, so people who share a mesh can differ while one person
            // keeps the same look from frame to frame.
            unsigned variant = r->gameObject().id().index;
            // The cached flag spares other meshes the lookup. A skinned renderer whose mesh name
            // is not known as a person is dressed as a plain "character". Whichever call succeeds
            // fills `look`.
            if ((mesh.person && CharacterLookFor(r->mesh, variant, look)) ||
                (skinned && CharacterLookFor("character", variant, look))) {
                // A body's material colour is its skin; named colours dress it.
                if (mat) {
                    // Exact white is taken as a material nobody tinted, so the variant's own skin
                    // stays.
                    if (color != Vec4(1)) look.skin = Vec3(color);
                    for (auto [property, part] :
                         {std::pair{"_Shirt", &look.shirt}, std::pair{"_Pants", &look.pants},
                          std::pair{"_Hair", &look.hair}, std::pair{"_Shoes", &look.shoes}})
                        if (mat->HasProperty(property)) *part = Rgb(mat->GetColor(property));
                }
                Pose pose;
                if (Animator* a = r->gameObject().GetComponentInParent<Animator>()) {
                    Animator::LayerPose lp = a->pose(0);
                    // With no state on layer 0 the pose keeps its defaults.
                    if (lp.state) {
                        pose.state = lp.state->name;
                        pose.time = lp.time;
                    }
                    // Once the weight reaches 1 the change of state is over and the old state is
                    // left out; until then both go into the pose, with the weight as the new
                    // state's share.
                    if (lp.previous && lp.weight < 1) {
                        pose.fromState = lp.previous->name;
                        pose.fromTime = lp.previousTime;
                        pose.weight = lp.weight;
                    }
                    const IKGoalState& hand = a->ikGoal(AvatarIKGoal::RightHand);
                    // The goal is all or nothing here: above half weight the hand goes to the
                    // position, below it the animation keeps the arm.
                    if (hand.positionWeight > 0.5f) pose.rightHandGoal = hand.position;
                } else {
                    // Without an animator the pose still needs a running time, so the world's
                    // clock drives it.
                    pose.time = float(world.clock().time);
                }
                // The parts go to the opaque list whatever the material's alpha is; a
                // half-transparent body is drawn solid.
                AddCharacter(model, look, pose, out.opaque);
                if (!out.hasPlayer && UnderPlayer(r->gameObject())) {
                    // The body's box: feet to the top of the hair, arms at its sides.
                    out.hasPlayer = true;
                    // Starts inside out, so the first corner sets both ends.
                    out.playerMin = Vec3(1e9f);
                    out.playerMax = Vec3(-1e9f);
                    // The bits of c pick the corner: c = 5 gives x 0.36, y 0 and z 0.25. Eight are
                    // needed because a turned or leaning body moves the extremes to other corners.
                    // PlayerOnScreen later projects the resulting world box.
                    for (int c = 0; c < 8; ++c) {
                        Vec4 corner(c & 1 ? 0.36f : -0.36f, c & 2 ? 1.9f : 0.0f,
                                    c & 4 ? 0.25f : -0.25f, 1);
                        Vec3 w = Vec3(model * corner);
                        out.playerMin = glm::min(out.playerMin, w);
                        out.playerMax = glm::max(out.playerMax, w);
                    }
                }
                if (r->castShadows) {
                    Vec3 feet = r->transform().position();
                    float s = r->transform().lossyScale().x;
                    out.shadows.push_back({feet, 0.5f * s, 0.35f});
                }
                // People are finished here; they are not also added as a plain mesh.
                continue;
            }
            if (mesh.gambling) {
                if (Animator* a = r->gameObject().GetComponentInParent<Animator>()) {
                    Animator::LayerPose lp = a->pose(0);
                    if (lp.state) {
                        OutcomeState st;
                        st.state = lp.state->name;
                        // Time becomes a share of the state, 0.5 s into a 2 s state giving 0.25. A
                        // state of length 0 stays at its start instead of dividing by zero.
                        st.progress = lp.state->length > 0 ? lp.time / lp.state->length : 0;
                        // The side comes from the local position, so turning the whole set around
                        // does not swap left and right.
                        st.leftPiece = r->transform().localPosition().x < 0;
                        OutcomeMotion motion = OutcomeMotionFor(mesh.canonical, st);
                        // The shift is meant in the animator's axes, so it is turned into the
                        // world's and applied on the left, after the model. `motion.local` goes on
                        // the right and acts about the mesh's own origin.
                        Vec3 shift = a->transform().rotation() * motion.shift;
                        model = glm::translate(glm::mat4(1), shift) * model * motion.local;
                    }
                }
            }
            // Collected here and used by AddScenery after the loop, when the full length of the
            // road is known.
            if (mesh.canonical == "Track") tracks_.push_back(model);
            MeshInstance inst{mesh.mesh, model, color};
            // A little under 1, so rounding in a colour does not send a solid object to the
            // see-through pass.
            if (color.w < 0.999f)
                out.transparent.push_back(inst);
            else
                out.opaque.push_back(inst);
            if (r->castShadows && mesh.blob) {
                Vec3 p = r->transform().position();
                Vec3 s = r->transform().lossyScale();
                // Half the y scale below the centre is the underside of a mesh one unit high,
                // which is where the shadow belongs.
                out.shadows.push_back({Vec3(p.x, p.y - 0.5f * s.y, p.z), 0.6f * s.x, 0.35f});
            }
        }
    }

    if (!tracks_.empty()) AddScenery(out);
    // Must be emptied each frame, or the pieces of earlier frames and levels would stretch the
    // road.
    tracks_.clear();

    ReadWorldSprites(world, out);
    ReadWorldBars(world, out);

    // Labels in the world: texts on objects without a rect transform (the
    // staircase's multipliers, the panels of the gates). The letters are
    // fontSize / 100 world units high at scale 1 and face the camera.
    for (Text* t : world.FindObjectsOfType<Text>()) {
        // A text with a rect transform belongs to the interface and is read by ReadInterface;
        // taking it here as well would draw it twice.
        if (!t->enabled() || t->text.empty() || t->GetComponent<RectTransform>()) continue;
        WorldLabel l;
        l.text = t->text;
        l.position = t->transform().position();
        l.worldHeight = t->fontSize / 100.0f * t->transform().lossyScale().y;
        l.color = Rgba(t->color);
        // The default rim fades with the letters, so a text on its way out does not leave a dark
        // outline.
        l.outline = t->outline ? Rgba(t->outlineColor) : Vec4(0, 0, 0, 0.6f * t->color.a);
        // A width above 0 makes ProjectLabels shrink the text to the panel and place it before the
        // free labels.
        l.panelWidth = PanelWidthBeside(*t);
        l.onPlayer = UnderPlayer(t->gameObject());
        out.labels.push_back(std::move(l));
    }

    // Particles -------------------------------------------------------------------------
    const QualityLook quality = QualityLookFor(world.device().qualityLevel);
    // Done after the renderers, so one line drops the shadows of people and objects alike.
    if (!quality.shadows) out.shadows.clear();
    out.scenePixelCap = quality.scenePixelCap;
    if (auto* fx = world.FindService<ParticleService>()) {
        for (ParticleSystem* ps : fx->systems()) {
            if (!ps || !ps->gameObject().activeInHierarchy()) continue;
            ParticleSprite sprite = ParticleSpriteFor(ps->texture);
            int particleIndex = 0;
            for (const Particle& p : ps->particles()) {
                // The count starts again for each system and also moves on for skipped particles:
                // a stride of 2 draws numbers 0, 2, 4, and a lone particle, number 0, is kept.
                if (particleIndex++ % quality.particleStride != 0) continue;
                Billboard b;
                b.position = ps->WorldPosition(p);
                b.size = p.size;
                b.color = Rgba(p.color);
                // A steady spin from the particle's own numbers keeps frames repeatable.
                b.rotation = (p.velocity.x - p.velocity.z) * 0.2f +
                             p.age * 1.5f * (p.startSize > 0.5f ? 1.0f : -1.0f);
                // Faces stay upright. The range test relies on the emoji looks standing together
                // in the enum, from EmojiHappy to EmojiLove.
                if (sprite >= ParticleSprite::EmojiHappy && sprite <= ParticleSprite::EmojiLove)
                    b.rotation = 0;
                b.sprite = sprite;
                out.billboards.push_back(b);
            }
        }
    }
}

namespace {

// The anchor holds both directions in one value; HAlign reads the column, VAlign the row, and the
// middle ones fall to the default.
TextAlign HAlign(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperLeft:
        case TextAnchor::MiddleLeft:
        case TextAnchor::LowerLeft:
            return TextAlign::Left;
        case TextAnchor::UpperRight:
        case TextAnchor::MiddleRight:
        case TextAnchor::LowerRight:
            return TextAlign::Right;
        default:
            return TextAlign::Center;
    }
}

TextVAlign VAlign(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperLeft:
        case TextAnchor::UpperCenter:
        case TextAnchor::UpperRight:
            return TextVAlign::Top;
        case TextAnchor::LowerLeft:
        case TextAnchor::LowerCenter:
        case TextAnchor::LowerRight:
            return TextVAlign::Bottom;
        default:
            return TextVAlign::Middle;
    }
}

PixelRect Pixels(const Rect& r) {
    return {r.min.x, r.min.y, r.max.x, r.max.y};
}

// The weights add up to 1, so white gives 1 and pure yellow 0.89 while pure blue gives 0.11. Alpha
// plays no part.
float Luma(const Color& c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

// Images and labels keep their rect's rotation about the pivot (dial needles).
void Rotation(const GameObject& obj, const Rect& rect, UiRect& out) {
    float z = obj.transform().eulerAngles().z;
    // Brings the angle to -180 ... 180, so 350 degrees becomes -10 and the test for "not turned"
    // works on both sides of zero.
    if (z > 180) z -= 360;
    if (std::abs(z) < 0.01f) return;
    out.rotation = glm::radians(z);
    Vec2 pivot(0.5f, 0.5f);
    if (auto* rt = obj.GetComponent<RectTransform>()) pivot = rt->pivot;
    // From a fraction of the rect to a pixel: a rect from x = 100 to 300 with pivot 0.25 turns
    // about x = 150.
    out.pivot = rect.min + rect.size() * pivot;
}

}  // namespace

// Turns the interface's draw list into commands in the same order, so later items lie on top of
// earlier ones. Along the way it notes for the presenter whether the world's labels are covered
// and which rects they must dim under.
void SceneReader::ReadInterface(World& world, int width, int height, const Font&, UiFrame& out) {
    out.commands.clear();
    out.coversWorld = false;
    out.dimsWorldLabels.clear();
    auto* ui = world.FindService<UiService>();
    if (!ui) return;
    items_.clear();
    ui->CollectDrawList(items_);
    for (const UiDrawItem& item : items_) {
        switch (item.kind) {
            case UiDrawItem::Kind::Image: {
                // Spelled with sr:: because this namespace has an Image of its own, the decoded
                // picture used for the sky.
                const sr::Image& img = *item.image;
                SpriteLook look = SpriteLookFor(img.sprite.name);
                UiRect r;
                r.rect = Pixels(item.rect);
                r.color = Rgba(item.color);
                r.icon = look.icon;
                r.circle = look.circle;
                // Big panels keep the small corners of the buttons.
                r.cornerRadius =
                    std::min(look.cornerFraction * std::min(r.rect.width(), r.rect.height()),
                             0.06f * float(width));
                r.image = img.sprite.name;
                if (img.type == ImageType::Filled) {
                    r.fillAmount = img.fillAmount();
                    r.fillOrigin = img.fillOrigin;
                    switch (img.fillMethod) {
                        case sr::FillMethod::Horizontal:
                            r.fill = FillMethod::Horizontal;
                            break;
                        case sr::FillMethod::Vertical:
                            r.fill = FillMethod::Vertical;
                            break;
                        // The remaining methods are drawn as radial and keep their origin as it
                        // is.
                        default:
                            r.fill = FillMethod::Radial;
                            break;
                    }
                    // Horizontal and vertical origins: 0 left or bottom, 1 right or top.
                    if (r.fill != FillMethod::Radial) r.fillOrigin = img.fillOrigin == 0 ? 0 : 1;
                }
                Rotation(*item.object, item.rect, r);
                // ProjectLabels dims world labels that overlap this rect, so the stick stays in
                // sight.
                if (item.object->GetComponent<Joystick>()) out.dimsWorldLabels.push_back(r.rect);
                // A dimmer over the whole screen hides the world behind it, labels too.
                if (r.color.w >= 0.3f &&
                    r.rect.width() * r.rect.height() >= 0.95f * float(width) * float(height))
                    out.coversWorld = true;
                // The rect is moved away here, so the checks that read its box and colour have to
                // come before.
                out.commands.push_back(std::move(r));
                break;
            }
            case UiDrawItem::Kind::Text: {
                const Text& txt = *item.text;
                UiText t;
                t.text = txt.text;
                t.box = Pixels(item.rect);
                t.size = txt.fontSize * item.scale;
                t.color = Rgba(item.color);
                t.align = HAlign(txt.alignment);
                t.valign = VAlign(txt.alignment);
                t.wrap = true;
                // A word wider than its box (an amount grown to five digits)
                // is drawn smaller, never over its neighbours.
                t.shrinkToFit = true;
                if (txt.outline) {
                    t.outline = Rgba(txt.outlineColor);
                    t.outlineWidth = 0.14f;
                } else if (Luma(item.color) > 0.6f) {
                    // Light labels get a soft dark rim so they read over the scene.
                    t.outline = Vec4(0, 0, 0, 0.55f * item.color.a);
                    t.outlineWidth = 0.09f;
                } else {
                    t.outlineWidth = 0;
                }
                out.commands.push_back(std::move(t));
                break;
            }
            case UiDrawItem::Kind::InputField: {
                const InputField& f = *item.field;
                UiRect bg;
                bg.rect = Pixels(item.rect);
                bg.color = Vec4(1, 1, 1, 0.95f * item.color.a);
                bg.cornerRadius = 0.18f * std::min(bg.rect.width(), bg.rect.height());
                bg.border = f.isFocused() ? Vec4(0.2f, 0.55f, 1, 1) : Vec4(0.7f, 0.7f, 0.75f, 1);
                // Pushed before the text, which is drawn over it.
                out.commands.push_back(bg);
                UiText t;
                bool empty = f.text().empty();
                t.text = empty ? f.placeholder : f.text();
                // The caret shows in the first half of each second: at 3.2 s the doubled time is
                // 6, even, and at 3.7 s it is 7, odd. Unscaled time keeps it blinking while the
                // game's clock is slowed or stopped.
                if (f.isFocused() && int64_t(world.clock().unscaledTime * 2) % 2 == 0)
                    t.text = (empty ? std::string() : f.text()) + "|";
                float pad = 0.06f * bg.rect.width();
                t.box = {bg.rect.x0 + pad, bg.rect.y0, bg.rect.x1 - pad, bg.rect.y1};
                t.size = f.fontSize * item.scale;
                t.color = empty && !f.isFocused() ? Vec4(0.55f, 0.55f, 0.6f, 1) : Rgba(f.color);
                t.align = TextAlign::Left;
                t.valign = TextVAlign::Top;
                t.wrap = true;
                t.outlineWidth = 0;
                out.commands.push_back(std::move(t));
                break;
            }
        }
    }
}

namespace {

// A repeatable number in 0 ... 1 for the n-th thing beside the track.
float Hash(int n, int salt) {
    // Unsigned on purpose: the products wrap round, which is well defined. The varying shift is 4
    // to 19 bits, within the 32 of the type. Equal inputs give equal results, so scenery rebuilt
    // on each frame does not jump about.
    uint32_t h = uint32_t(n) * 747796405u + uint32_t(salt) * 2891336453u;
    h = ((h >> ((h >> 28) + 4)) ^ h) * 277803737u;
    return float((h >> 22) ^ h) / 4294967295.0f;
}

// Read from the last factor back: a mesh is scaled, then turned by `yaw` radians about the
// vertical, then moved to its place.
glm::mat4 Placed(Vec3 at, Vec3 scale, float yaw) {
    glm::mat4 m = glm::translate(glm::mat4(1), at);
    m = glm::rotate(m, yaw, Vec3(0, 1, 0));
    return glm::scale(m, scale);
}

}  // namespace

// Reads the cached ramp at a share `u` of its length, so ReadScene has to refresh the sky first.
// With no usable ramp it returns a light blue.
Vec3 SceneReader::SkyAt(float u) const {
    if (skyRamp_.empty() || skyWidth_ <= 0 || skyHeight_ <= 0) return Vec3(0.6f, 0.75f, 0.95f);
    // The ramp runs along its longer side.
    bool across = skyWidth_ >= skyHeight_;
    int n = across ? skyWidth_ : skyHeight_;
    int i = std::clamp(int(u * float(n - 1)), 0, n - 1);
    // Along the first row of a wide ramp or down the first column of a tall one, four bytes a
    // pixel. In a ramp 4 wide and 256 high, u = 0.08 gives i = 20, pixel 80 and byte 320.
    size_t at = size_t(across ? i : i * skyWidth_) * 4;
    if (at + 2 >= skyRamp_.size()) return Vec3(0.6f, 0.75f, 0.95f);
    return Vec3(skyRamp_[at], skyRamp_[at + 1], skyRamp_[at + 2]) / 255.0f;
}

void SceneReader::AddScenery(SceneView& out) {
    // The extent of the road (every track piece of the level).
    float zMin = 1e9f, zMax = -1e9f, halfWidth = 2, y = 0;
    for (const glm::mat4& m : tracks_) {
        Vec3 c(m[3]);
        // The length of the z column is the piece's scale along its own z, so half of it reaches
        // from the centre to the end of a mesh one unit long.
        float hl = 0.5f * glm::length(Vec3(m[2]));
        zMin = std::min(zMin, c.z - hl);
        zMax = std::max(zMax, c.z + hl);
        halfWidth = std::max(halfWidth, 0.5f * glm::length(Vec3(m[0])));
        // The last piece listed sets the height for the scenery.
        y = c.y;
    }
    // The world takes its look from the level's sky: warm skies get a sea
    // with sandy palm islands, pink ones a candy meadow, the rest a cool
    // lake with pines and rocks.
    const Vec3 horizon = SkyAt(0.08f), high = SkyAt(0.7f);
    const Vec3 mid = 0.5f * (horizon + high);
    // The light blue fallback sky (0.6, 0.75, 0.95) passes neither test and stays 2. A mean of
    // (0.9, 0.7, 0.5) is warm and gives 0; (0.9, 0.6, 0.8) fails the first test by its blue and
    // gives 1.
    int theme = 2;
    if (mid.x > mid.z + 0.12f && mid.y > mid.z - 0.02f)
        theme = 0;
    else if (mid.x > mid.y + 0.08f && mid.z > mid.y - 0.02f)
        theme = 1;
    const float base = y - 0.9f;
    const Vec3 floorColor = theme == 0   ? glm::mix(Vec3(0.1f, 0.52f, 0.72f), horizon, 0.18f)
                            : theme == 1 ? glm::mix(Vec3(0.4f, 0.66f, 0.36f), horizon, 0.2f)
                                         : glm::mix(Vec3(0.1f, 0.36f, 0.62f), horizon, 0.2f);
    // The ground runs on past both ends of the road: for a road from 0 to 200 it goes from -60 to
    // 460, a sheet 520 long centred at 200.
    const float zFrom = zMin - 60, zTo = zMax + 260;
    out.opaque.push_back({&ProceduralMesh("Sheet"),
                          Placed({0, base, 0.5f * (zFrom + zTo)}, {400, 1, zTo - zFrom}, 0),
                          Vec4(floorColor, 1)});
    static const Vec3 kCandy[] = {
        {1.0f, 0.55f, 0.75f}, {1.0f, 0.85f, 0.35f}, {0.55f, 0.9f, 0.8f}, {0.75f, 0.6f, 1.0f}};
    int n = 0;
    for (float z = zMin + 4; z < zMax + 30; z += 7, ++n) {
        for (float side : {-1.0f, 1.0f}) {
            // A number of its own for each spot, even on the left and odd on the right: row 3 has
            // 6 and 7. The second argument of Hash then gives one spot several unrelated values.
            const int k = n * 2 + (side > 0 ? 1 : 0);
            // Between 3 and 10 units outside the road's edge, so nothing stands on the track.
            const float x = side * (halfWidth + 3.0f + 7.0f * Hash(k, 1));
            // At most 1.5 either way, well under the 7 between rows, so neighbouring rows stay
            // apart.
            const float dz = 3 * (Hash(k, 2) - 0.5f), yaw = 6.28f * Hash(k, 3);
            const float size = 0.8f + 0.6f * Hash(k, 4);
            const Vec3 at(x, base, z + dz);
            switch (theme) {
                case 0:
                    out.opaque.push_back(
                        {&ProceduralMesh("Island"),
                         Placed(at + Vec3(0, 0.15f, 0), {3.4f * size, 1, 3.4f * size}, 0),
                         Vec4(1)});
                    out.opaque.push_back({&ProceduralMesh("Palm"),
                                          Placed(at + Vec3(0, 0.15f, 0), Vec3(size), yaw),
                                          Vec4(1)});
                    if (n % 2 == 0)
                        out.opaque.push_back(
                            {&ProceduralMesh("Buoy"),
                             Placed({side * (halfWidth + 1.3f), base, z + 3}, Vec3(1), 0),
                             Vec4(1)});
                    break;
                case 1:
                    // With even numbers on the left and odd on the right, the left side alternates
                    // between the first and third colour and the right between the second and
                    // fourth.
                    out.opaque.push_back({&ProceduralMesh("CandyTree"),
                                          Placed(at, Vec3(1.3f * size), yaw),
                                          Vec4(kCandy[k % 4], 1)});
                    break;
                default:
                    // About one spot in three gets a rock, the rest a pine on its own island.
                    if (Hash(k, 5) < 0.35f) {
                        out.opaque.push_back(
                            {&ProceduralMesh("Rock"), Placed(at, Vec3(1.6f * size), yaw), Vec4(1)});
                    } else {
                        out.opaque.push_back(
                            {&ProceduralMesh("Island"),
                             Placed(at + Vec3(0, 0.1f, 0), {2.6f * size, 1, 2.6f * size}, 0),
                             Vec4(0.55f, 0.78f, 0.45f, 1)});
                        out.opaque.push_back({&ProceduralMesh("Pine"),
                                              Placed(at + Vec3(0, 0.1f, 0), Vec3(1.2f * size), yaw),
                                              Vec4(1)});
                    }
                    break;
            }
        }
    }
}

// Splits the sprites in two: plain panels become glass in the 3D scene, the others go to
// `scene.sprites` for ProjectLabels to draw as screen rects. It also compares the panels with
// those of the previous call, so the panes it remembers have to last between frames.
void SceneReader::ReadWorldSprites(World& world, SceneView& scene) {
    auto* ui = world.FindService<UiService>();
    if (!ui) return;
    panesNow_.clear();
    for (SpriteRenderer* s : ui->spriteRenderers()) {
        if (!s || !s->gameObject().activeInHierarchy() || s->color.a <= 0) continue;
        const Transform& t = s->transform();
        Vec3 scale = t.lossyScale();
        WorldSprite w;
        w.position = t.position();
        // A flip turns the span round; the size on screen is the same, since ProjectLabels
        // measures absolute distances.
        w.right = t.right() * (s->size.x * scale.x * (s->flipX ? -1.0f : 1.0f));
        w.up = t.up() * (s->size.y * scale.y * (s->flipY ? -1.0f : 1.0f));
        w.color = Rgba(s->color);
        SpriteLook look = SpriteLookFor(s->sprite.name);
        // A sprite with a picture file is drawn as that picture even if its name has no icon, and
        // so is not taken for a panel.
        bool picture =
            !s->sprite.name.empty() &&
            std::filesystem::exists(world.contentDir() / "textures" / (s->sprite.name + ".png"));
        if (look.icon == Icon::None && !picture) {
            // A plain panel: a pane of tinted glass in the scene, hidden by what
            // stands before it, with a brighter rim so each half reads as a door.
            Vec4 glass = w.color;
            // Capped so a solid panel colour still lets the track show through.
            glass.w = std::min(glass.w, 0.62f);
            scene.transparent.push_back({&ProceduralMesh("Quad"),
                                         PaneMatrix(w.position, w.right, w.up, t.forward()),
                                         glass});
            Vec4 rim(glm::mix(Vec3(w.color), Vec3(1), 0.45f), std::min(w.color.w, 0.95f));
            AddPaneRim(w.position, w.right, w.up, t.forward(), rim, scene);
            // The index fills the upper half and the generation the lower, so a new object that
            // reuses a slot is not mistaken for the pane that was there before.
            uint64_t key =
                uint64_t(s->gameObject().id().index) << 32 | s->gameObject().id().generation;
            panesNow_[key] = {w.position, w.right, w.up, w.color};
            continue;
        }
        w.icon = int(look.icon);
        // ProjectLabels multiplies this by the shorter side, so 0.5 makes the radius half of it
        // and a square sprite a full circle.
        w.cornerFraction = look.circle ? 0.5f : look.cornerFraction;
        w.image = s->sprite.name;
        w.order = s->sortingOrder;
        scene.sprites.push_back(std::move(w));
    }
    // Stable, so sprites with equal sorting order keep the order of the service's list and do not
    // swap between frames.
    std::stable_sort(scene.sprites.begin(), scene.sprites.end(),
                     [](const WorldSprite& a, const WorldSprite& b) { return a.order < b.order; });

    // A pane or two gone since the last frame were run through; many at once
    // went with their level.
    const double now = world.clock().time;
    std::vector<Pane> gone;
    // A pane counts as gone when it was not read this time, whether destroyed, made inactive or
    // faded to nothing.
    for (const auto& [key, pane] : panes_)
        if (!panesNow_.count(key)) gone.push_back(pane);
    if (gone.size() <= 2)
        for (const Pane& p : gone) flashes_.push_back({p, now});
    // After the comparison, this frame's panes become the ones to compare with next time; the old
    // map is cleared at the start of the next call.
    std::swap(panes_, panesNow_);
    constexpr double kFlashSeconds = 0.35;
    // A start later than now means the clock was set back; such a flash would otherwise run with a
    // negative share and last too long.
    std::erase_if(flashes_,
                  [&](const Flash& f) { return now - f.start > kFlashSeconds || now < f.start; });
    for (const Flash& f : flashes_) {
        float k = float((now - f.start) / kFlashSeconds);
        // Halfway through, k = 0.5, the pane is 1.175 times its size and its alpha is 0.85 * 0.25,
        // about 0.21: it swells while fading quickly.
        float grow = 1 + 0.35f * k;
        Vec4 c(glm::mix(Vec3(f.pane.color), Vec3(1), 0.6f), 0.85f * (1 - k) * (1 - k));
        // The stored pane has no forward of its own, so a perpendicular is taken from its two
        // spans; it just gives the quad its thin depth.
        Vec3 forward = glm::normalize(glm::cross(f.pane.up, f.pane.right));
        scene.transparent.push_back(
            {&ProceduralMesh("Quad"),
             PaneMatrix(f.pane.position, f.pane.right * grow, f.pane.up * grow, forward), c});
    }
}

}  // namespace sr::present
