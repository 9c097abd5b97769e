// Camera rigs and the step that moves the main camera after all LateUpdates.
//
// - Every enabled rig places its transform each frame (so a rig that becomes
//   live is already where it should be); a rig snaps on its first frame.
// - The live rig (highest priority, then the one enabled last) drives the main
//   camera; a change of live rig blends over the camera's blendTime with an
//   ease in and out.

#include "engine/camera/camera_rig.h"

#include <algorithm>
#include <cmath>

#include "engine/transform.h"

namespace sr {

void CameraRig::Describe(TypeInfo<CameraRig>& type) {
    type.field("follow", &CameraRig::follow)
        .field("lookAt", &CameraRig::lookAt)
        .field("offset", &CameraRig::offset)
        .field("offsetSpace", &CameraRig::offsetSpace)
        .field("damping", &CameraRig::damping)
        .field("lookAtDamping", &CameraRig::lookAtDamping)
        .field("fieldOfView", &CameraRig::fieldOfView)
        .field("priority", &CameraRig::priority);
}
SR_COMPONENT(CameraRig);

void CameraRig::OnEnable() {
    if (World* w = gameObject().world()) {
        auto& s = w->Service<CameraService>();
        enableOrder_ = s.NextEnableOrder();
        snapNext_ = true;
        s.Add(*this, *w);
    }
}
void CameraRig::OnDisable() {
    if (World* w = gameObject().world()) w->Service<CameraService>().Remove(*this);
}

bool CameraRig::isLive() const {
    World* w = gameObject().world();
    CameraService* s = w ? w->FindService<CameraService>() : nullptr;
    return s && s->LiveRig() == this;
}

namespace {
// Exponential easing that closes 99 % of the gap in `seconds`.
float Ease(float dt, float seconds) {
    if (seconds <= 0) return 1;
    return 1.0f - std::exp(-4.6f * dt / seconds);
}
}  // namespace

void CameraRig::UpdateRig(float dt) {
    bool snap = snapNext_;
    snapNext_ = false;
    Transform& t = transform();
    if (Transform* f = follow.get()) {
        Vec3 off = offset;
        if (offsetSpace == RigOffsetSpace::TargetYaw)
            off = math::Euler(0, f->eulerAngles().y, 0) * off;
        else if (offsetSpace == RigOffsetSpace::TargetLocal)
            off = f->rotation() * off;
        Vec3 goal = f->position() + off;
        t.SetPosition(snap ? goal : math::Lerp(t.position(), goal, Ease(dt, damping)));
    }
    if (Transform* l = lookAt.get()) {
        Vec3 dir = l->position() - t.position();
        if (glm::length(dir) > 1e-5f) {
            Quat goal = math::LookRotation(dir);
            t.SetRotation(snap ? goal : math::Slerp(t.rotation(), goal, Ease(dt, lookAtDamping)));
        }
    }
}

// ---- the service -------------------------------------------------------------------------

void CameraService::Add(Camera& c, World& w) {
    world_ = &w;
    cameras_.push_back(&c);
}
void CameraService::Remove(Camera& c) {
    cameras_.erase(std::remove(cameras_.begin(), cameras_.end(), &c), cameras_.end());
}
void CameraService::Add(CameraRig& r, World& w) {
    world_ = &w;
    rigs_.push_back(&r);
}
void CameraService::Remove(CameraRig& r) {
    rigs_.erase(std::remove(rigs_.begin(), rigs_.end(), &r), rigs_.end());
}

Camera* CameraService::Main() const {
    Camera* best = nullptr;
    bool bestTagged = false;
    for (Camera* c : cameras_) {
        bool tagged = c->CompareTag("MainCamera");
        if (!best || (tagged && !bestTagged) || (tagged == bestTagged && c->depth > best->depth)) {
            best = c;
            bestTagged = tagged;
        }
    }
    return best;
}

CameraRig* CameraService::LiveRig() const {
    CameraRig* best = nullptr;
    for (CameraRig* r : rigs_) {
        if (!best || r->priority > best->priority ||
            (r->priority == best->priority && r->enableOrder() > best->enableOrder()))
            best = r;
    }
    return best;
}

void CameraService::AfterLateUpdate() {
    if (!world_ || rigs_.empty()) return;
    const float dt = world_->clock().deltaTime;
    // Rig hooks do not run here, so the list cannot change during the walk.
    for (CameraRig* r : rigs_) r->UpdateRig(dt);

    CameraRig* live = LiveRig();
    Camera* cam = Main();
    if (!live || !cam) return;
    Transform& ct = cam->transform();
    Transform& rt = live->transform();
    if (live != live_.get()) {
        blending_ = live_ && cam->blendTime > 0;
        if (blending_) {
            blendElapsed_ = 0;
            blendFromPos_ = ct.position();
            blendFromRot_ = ct.rotation();
            blendFromFov_ = cam->fieldOfView;
        }
        live_ = live;
    }
    Vec3 pos = rt.position();
    Quat rot = rt.rotation();
    float fov = live->fieldOfView;
    if (blending_) {
        blendElapsed_ += dt;
        float u = math::Clamp01(blendElapsed_ / cam->blendTime);
        float w = u * u * (3 - 2 * u);
        // A crane move, not a straight line: the path rises in its middle by a
        // quarter of its length, so a cut from behind the runner to a view in
        // front of it passes over it, not through it.
        const float lift = 0.25f * math::Distance(blendFromPos_, pos);
        pos = math::Lerp(blendFromPos_, pos, w) + Vec3(0, lift * 4 * w * (1 - w), 0);
        rot = math::Slerp(blendFromRot_, rot, w);
        fov = math::Lerp(blendFromFov_, fov, w);
        if (u >= 1) blending_ = false;
    }
    if (&ct != &rt) {
        ct.SetPosition(pos);
        ct.SetRotation(rot);
    }
    cam->fieldOfView = fov;
}

}  // namespace sr
