// Cameras: choosing the main one and projecting between the world and the screen.
//
// - Projection is a plain perspective one with the vertical field of view and
//   the screen's aspect; a point behind the camera gets a negative z.
// - main() prefers cameras tagged "MainCamera", then the highest depth, then
//   the one enabled first.

#include "engine/camera/camera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/camera/camera_rig.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace sr {

// The strings are the field names that content and saved JSON use, so renaming one breaks data
// that still has the old key.
void Camera::Describe(TypeInfo<Camera>& type) {
    type.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("clearFlags", &Camera::clearFlags)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("depth", &Camera::depth)
        .field("blendTime", &Camera::blendTime);
}
SR_COMPONENT(Camera);

// Nothing is cached: CameraService::Main() scans the enabled cameras on each call. The result is
// null without a current world, a camera service or an enabled camera.
Camera* Camera::main() {
    World* w = World::CurrentOrNull();
    if (!w) return nullptr;
    CameraService* s = w->FindService<CameraService>();
    return s ? s->Main() : nullptr;
}

// Add appends to the list whose order breaks ties in Main(), so a camera that is disabled and
// enabled again moves behind its equals.
void Camera::OnEnable() {
    if (World* w = gameObject().world()) w->Service<CameraService>().Add(*this, *w);
}
// The service holds raw pointers, so a camera left in its list would be dereferenced by Main()
// after it is gone.
void Camera::OnDisable() {
    if (World* w = gameObject().world()) w->Service<CameraService>().Remove(*this);
}

// An object outside a world borrows the current world's screen, and without either the size is 1,
// which keeps the divisions in ScreenToWorldPoint defined.
int Camera::pixelWidth() const {
    World* w = gameObject().world();
    if (!w) w = World::CurrentOrNull();
    return w ? w->screenWidth() : 1;
}
int Camera::pixelHeight() const {
    World* w = gameObject().world();
    if (!w) w = World::CurrentOrNull();
    return w ? w->screenHeight() : 1;
}
float Camera::aspect() const {
    int h = pixelHeight();
    return h > 0 ? float(pixelWidth()) / float(h) : 1.0f;
}

namespace {
// Half the view's height at distance 1: 60 degrees gives tan(30) = 0.577.
float TanHalfFov(float fov) {
    return std::tan(glm::radians(fov) * 0.5f);
}
// Keeps a division by the depth finite for points in the camera's plane.
float SafeDepth(float z) {
    return std::abs(z) < 1e-6f ? (z < 0 ? -1e-6f : 1e-6f) : z;
}
}  // namespace

// The inverse rotation brings the offset into the camera's axes; the transform's scale plays no
// part. With a 60 degree view, a point 10 ahead and 5.77 up gives ny = 5.77 / (10 * 0.577) = 1, so
// viewport y is 1, the top edge.
Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    const Transform& t = transform();
    Vec3 v = glm::inverse(t.rotation()) * (world - t.position());
    float z = SafeDepth(v.z);
    float tanHalf = TanHalfFov(fieldOfView);
    float nx = v.x / (z * tanHalf * aspect());
    float ny = v.y / (z * tanHalf);
    // z is the unadjusted depth, so callers can test its sign; behind the camera x and y come out
    // mirrored.
    return Vec3(nx * 0.5f + 0.5f, ny * 0.5f + 0.5f, v.z);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    Vec3 vp = WorldToViewportPoint(world);
    return Vec3(vp.x * float(pixelWidth()), vp.y * float(pixelHeight()), vp.z);
}

// Inverse of WorldToViewportPoint. With z = 0 every viewport point lands on the camera's position.
Vec3 Camera::ViewportToWorldPoint(const Vec3& viewport) const {
    const Transform& t = transform();
    float tanHalf = TanHalfFov(fieldOfView);
    float z = viewport.z;
    Vec3 v((viewport.x * 2 - 1) * tanHalf * aspect() * z, (viewport.y * 2 - 1) * tanHalf * z, z);
    return t.position() + t.rotation() * v;
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    return ViewportToWorldPoint(
        Vec3(screen.x / float(pixelWidth()), screen.y / float(pixelHeight()), screen.z));
}

Ray Camera::ScreenPointToRay(const Vec3& screen) const {
    // The ray starts on the near plane, so things between the camera and that plane are not hit.
    Vec3 onNear = ScreenToWorldPoint(Vec3(screen.x, screen.y, nearClipPlane));
    Ray r;
    r.origin = onNear;
    Vec3 d = onNear - transform().position();
    // A near plane at 0 puts the point on the camera itself, and normalizing that zero vector
    // would give NaN.
    r.direction = glm::length(d) > 0 ? glm::normalize(d) : transform().forward();
    return r;
}

glm::mat4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    glm::mat4 camToWorld =
        glm::translate(glm::mat4(1), t.position()) * glm::mat4_cast(t.rotation());
    return glm::inverse(camToWorld);
}

glm::mat4 Camera::projectionMatrix() const {
    // The explicit LH_NO variant fixes handedness and depth range whatever GLM's configuration
    // macros select.
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

}  // namespace sr
