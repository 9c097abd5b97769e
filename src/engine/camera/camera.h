#pragma once
// Cameras and screen projection.
//
// - The main camera is the enabled camera on an active object with the
//   highest depth, preferring cameras tagged "MainCamera"; among equals the
//   one enabled first.
// - Screen points are in pixels from the bottom-left corner of the screen
//   (World::screenWidth/Height), with z the distance in front of the camera
//   along its forward axis. Viewport points are the same in 0 ... 1.
// - The view is left-handed like the world: +z forward, +x right, +y up.

#include <glm/mat4x4.hpp>

#include "engine/ray.h"
#include "engine/types.h"

namespace sr {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };
SR_ENUM_NAMES(CameraClearFlags, "Skybox", "SolidColor", "Depth", "Nothing");

class Camera : public Behaviour {
public:
    int frameHooks() const override { return 0; }  // driven by its service
    float fieldOfView = 60;                        // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    float depth = 0;
    // Seconds the view takes to blend from one camera rig to the next (0: cut).
    float blendTime = 0;

    static void Describe(TypeInfo<Camera>& type);

    // The current world's main camera, or null.
    static Camera* main();

    float aspect() const;  // screen width / height
    int pixelWidth() const;
    int pixelHeight() const;

    Vec3 WorldToScreenPoint(const Vec3& world) const;
    Vec3 WorldToViewportPoint(const Vec3& world) const;
    // z is the distance in front of the camera.
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
    // From the camera's position through the pixel.
    Ray ScreenPointToRay(const Vec3& screen) const;

    // World to view space (left-handed, +z forward).
    glm::mat4 worldToCameraMatrix() const;
    // View space to OpenGL clip space (depth -1 ... 1, larger z further away).
    glm::mat4 projectionMatrix() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace sr
