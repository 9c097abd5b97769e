#pragma once
// Position, rotation and scale in a hierarchy.
//
// - World placement is derived from the parents on every read.
// - Setting a world value keeps the parents as they are and solves for the
//   local value.
// - Objects with a RectTransform under a canvas have their position in screen
//   pixels (bottom-left origin); the RectTransform decides it.

#include "engine/component.h"
#include "engine/math.h"

namespace sr {

class RectTransform;
class Transform;

// Told when a watched transform's placement or parent changes (engine use:
// the physics world watches the transforms of colliders that stand still, so
// it need not look at them every step).
class TransformWatcher {
public:
    // The first change since the watcher last let go of the transform.
    virtual void TransformMoved(Transform& t) = 0;
    // A transform that moved is going away before the watcher looked at it.
    virtual void TransformGone(Transform& t) = 0;

protected:
    ~TransformWatcher() = default;
};

class Transform final : public Component {
public:
    ~Transform() override;

    Vec3 localPosition() const;
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& q) {
        localRotation_ = glm::normalize(q);
        Moved();
    }
    void SetLocalScale(const Vec3& s) {
        localScale_ = s;
        Moved();
    }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);

    Vec3 eulerAngles() const { return math::ToEuler(rotation()); }
    Vec3 localEulerAngles() const { return math::ToEuler(localRotation_); }
    void SetEulerAngles(const Vec3& e) { SetRotation(math::Euler(e)); }
    void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(math::Euler(e)); }

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

    // Rotates by Euler degrees about the local axes.
    void Rotate(const Vec3& eulerDegrees);
    void Translate(const Vec3& delta) { SetPosition(position() + delta); }
    // Turns the forward axis toward a point.
    void LookAt(const Vec3& worldPoint, const Vec3& up = Vec3(0, 1, 0));

    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }

    // Hierarchy ------------------------------------------------------------
    Transform* parent() const;
    // Re-parents; with worldPositionStays the world placement is kept.
    // Passing nullptr makes the object a root of the world.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const;
    Transform& GetChild(int index) const;
    Transform* Find(std::string_view relativePath) const;
    Transform& root() const;
    bool IsChildOf(const Transform& other) const;

    // Engine use: the RectTransform that owns the position, if any.
    RectTransform* rect = nullptr;

    // Local-to-world matrix (for rendering).
    glm::mat4 localToWorldMatrix() const;

    // Engine use: the stored local position, whatever owns the placement.
    Vec3 rawLocalPosition() const { return localPosition_; }
    void SetRawLocalPosition(const Vec3& p) {
        localPosition_ = p;
        Moved();
    }

    // Engine use: the watcher told of changes, until it lets go (null).
    void Watch(TransformWatcher* w) {
        watcher_ = w;
        moveReported_ = false;
    }
    TransformWatcher* watcher() const { return watcher_; }

private:
    void Moved() {
        if (watcher_ && !moveReported_) {
            moveReported_ = true;
            watcher_->TransformMoved(*this);
        }
    }

    TransformWatcher* watcher_ = nullptr;
    bool moveReported_ = false;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
};

}  // namespace sr
