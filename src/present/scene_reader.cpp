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
#include "engine/render/light.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/world.h"
#include "present/character.h"
#include "present/image.h"
#include "present/looks.h"

namespace sr::present {

namespace {

Vec3 Rgb(const Color& c) {
    return Vec3(c.r, c.g, c.b);
}
Vec4 Rgba(const Color& c) {
    return Vec4(c.r, c.g, c.b, c.a);
}

bool CastsBlob(const std::string& canonical) {
    return canonical == "Basketball" || canonical == "Dice" || canonical == "ChessPiece" ||
           canonical == "Gem" || canonical == "FlipCoin";
}

}  // namespace

void SceneReader::ReadScene(World& world, int width, int height, SceneView& out) {
    out.opaque.clear();
    out.transparent.clear();
    out.shadows.clear();
    out.billboards.clear();
    out.labels.clear();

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
        float aspect = height > 0 ? float(width) / float(height) : 1;
        out.projection = glm::perspectiveLH_NO(glm::radians(60.0f), aspect, 0.3f, 1000.0f);
    }

    // Sky -------------------------------------------------------------------------
    out.skyRamp.clear();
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
            skyVersion_ = ramp->version();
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
    out.ambient = Rgb(settings.ambientLight) * 1.6f + Vec3(0.12f);
    out.lightDirection = glm::normalize(Vec3(0.35f, 0.85f, -0.4f));
    out.lightColor = Vec3(0.72f, 0.7f, 0.66f);
    if (render) {
        for (Light* l : render->lights()) {
            if (!l || l->type != LightType::Directional || !l->gameObject().activeInHierarchy())
                continue;
            out.lightDirection = -glm::normalize(l->direction());
            out.lightColor = Rgb(l->color) * l->intensity * 0.75f;
            break;
        }
    }

    // Renderers ------------------------------------------------------------------------
    if (render) {
        for (Renderer* r : render->renderers()) {
            if (!r || !r->enabled() || !r->gameObject().activeInHierarchy()) continue;
            MaterialPtr mat = r->sharedMaterial();
            Vec4 color = mat ? Rgba(mat->color) : Vec4(1);
            if (color.w <= 0.003f) continue;
            glm::mat4 model = r->transform().localToWorldMatrix();

            CharacterLook look;
            bool skinned = dynamic_cast<SkinnedMeshRenderer*>(r) != nullptr;
            std::string canonical = CanonicalMeshName(r->mesh);
            unsigned variant = r->gameObject().id().index;
            if (CharacterLookFor(r->mesh, variant, look) ||
                (skinned && CharacterLookFor("character", variant, look))) {
                if (color != Vec4(1) && color.w >= 1) look.shirt = Vec3(color);
                Pose pose;
                if (Animator* a = r->gameObject().GetComponentInParent<Animator>()) {
                    Animator::LayerPose lp = a->pose(0);
                    if (lp.state) {
                        pose.state = lp.state->name;
                        pose.time = lp.time;
                    }
                    const IKGoalState& hand = a->ikGoal(AvatarIKGoal::RightHand);
                    if (hand.positionWeight > 0.5f) pose.rightHandGoal = hand.position;
                } else {
                    pose.time = float(world.clock().time);
                }
                AddCharacter(model, look, pose, out.opaque);
                if (r->castShadows) {
                    Vec3 feet = r->transform().position();
                    float s = r->transform().lossyScale().x;
                    out.shadows.push_back({feet, 0.5f * s, 0.35f});
                }
                continue;
            }
            MeshInstance inst{&ProceduralMesh(r->mesh), model, color};
            if (color.w < 0.999f)
                out.transparent.push_back(inst);
            else
                out.opaque.push_back(inst);
            if (r->castShadows && CastsBlob(canonical)) {
                Vec3 p = r->transform().position();
                Vec3 s = r->transform().lossyScale();
                out.shadows.push_back({Vec3(p.x, p.y - 0.5f * s.y, p.z), 0.6f * s.x, 0.35f});
            }
        }
    }

    // Particles -------------------------------------------------------------------------
    if (auto* fx = world.FindService<ParticleService>()) {
        for (ParticleSystem* ps : fx->systems()) {
            if (!ps || !ps->gameObject().activeInHierarchy()) continue;
            ParticleSprite sprite = ParticleSpriteFor(ps->texture);
            for (const Particle& p : ps->particles()) {
                Billboard b;
                b.position = ps->WorldPosition(p);
                b.size = p.size;
                b.color = Rgba(p.color);
                // A steady spin from the particle's own numbers keeps frames repeatable.
                b.rotation = (p.velocity.x - p.velocity.z) * 0.2f +
                             p.age * 1.5f * (p.startSize > 0.5f ? 1.0f : -1.0f);
                if (sprite >= ParticleSprite::EmojiHappy && sprite <= ParticleSprite::EmojiLove)
                    b.rotation = 0;
                b.sprite = sprite;
                out.billboards.push_back(b);
            }
        }
    }
}

void SceneReader::ReadInterface(World&, int, int, const Font&, UiFrame& out) {
    out.commands.clear();
}

}  // namespace sr::present
