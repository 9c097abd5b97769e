#pragma once
// Virtual cameras: rigs that say where the main camera should be.
//
// - After all LateUpdate hooks (CameraService::AfterLateUpdate) every enabled
//   rig on an active object places its own transform: with `follow` set, at the
//   target's position plus `offset` (in world axes, or turned with the
//   target's yaw or full rotation per `offsetSpace`), eased by `damping`; with
//   `lookAt` set, turned to face that target, eased by `lookAtDamping`.
//   Without them the rig keeps the placement its hierarchy and game code give it.
// - The live rig is the one with the highest priority; among equals the one
//   enabled last. It drives the main camera's position, rotation and field of
//   view; the camera blends over its `blendTime` when the live rig changes.
// - A rig snaps to its targets (no damping) on its first frame after being
//   enabled.

#include <vector>

#include "engine/camera/camera.h"
#include "engine/types.h"
#include "engine/world.h"

namespace sr {

enum class RigOffsetSpace { World, TargetYaw, TargetLocal };
SR_ENUM_NAMES(RigOffsetSpace, "World", "TargetYaw", "TargetLocal");

class CameraRig : public Behaviour {
public:
    int frameHooks() const override { return 0; }  // driven by its service
    Ref<Transform> follow;
    Ref<Transform> lookAt;
    Vec3 offset{0, 0, 0};
    RigOffsetSpace offsetSpace = RigOffsetSpace::World;
    float damping = 0;        // seconds to catch up with the follow target (0: rigid)
    float lookAtDamping = 0;  // seconds to catch up with the look-at target (0: rigid)
    float fieldOfView = 60;   // vertical, degrees
    int priority = 10;

    static void Describe(TypeInfo<CameraRig>& type);

    bool isLive() const;

    // Engine use (CameraService): places the rig's transform.
    void UpdateRig(float dt);
    uint64_t enableOrder() const { return enableOrder_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    uint64_t enableOrder_ = 0;
    bool snapNext_ = true;
};

class CameraService : public WorldService {
public:
    static constexpr ServiceOrder kOrder = ServiceOrder::Cameras;
    void AfterLateUpdate() override;

    Camera* Main() const;
    CameraRig* LiveRig() const;
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<CameraRig*>& rigs() const { return rigs_; }

private:
    // Cameras and rigs join and leave as they are enabled.
    friend class Camera;
    friend class CameraRig;
    void Add(Camera& c, World& w);
    void Remove(Camera& c);
    void Add(CameraRig& r, World& w);
    void Remove(CameraRig& r);
    uint64_t NextEnableOrder() { return ++enableCounter_; }

    World* world_ = nullptr;
    std::vector<Camera*> cameras_;
    std::vector<CameraRig*> rigs_;
    uint64_t enableCounter_ = 0;
    // The live rig of the last frame and the blend away from the previous view.
    Ref<CameraRig> live_;
    bool blending_ = false;
    float blendElapsed_ = 0;
    Vec3 blendFromPos_{0, 0, 0};
    Quat blendFromRot_{1, 0, 0, 0};
    float blendFromFov_ = 60;
};

}  // namespace sr
