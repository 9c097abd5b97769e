#pragma once
// The animator: runs a controller's state machine on an object.
//
// - Advances once per frame at step 6 (AnimationService), after the frame
//   ticks and routines: first the clip time moves on, then at most one
//   transition per layer fires (any-state transitions first, then those of the
//   current state, in the controller's order), then root motion is applied.
// - A trigger stays set until a transition consumes it, even when the current
//   state has no transition for it; ResetTrigger clears it.
// - Play() switches state at once; an unknown state name changes nothing.
// - With applyRootMotion on, the current state's motion moves the object while
//   its clip plays (a non-looping clip stops moving the object at its end).
// - After every animator advanced, each animator whose controller has an IK
//   layer gets World::SendAnimatorIK(object, layer); goal weights are reset to
//   0 just before, so a goal holds only while a behaviour sets it every frame.
// - Enabling the component again starts over from the default states and
//   parameters unless keepStateOnDisable is set.

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/types.h"

namespace sr {

// "Codec" for controller fields: a name of content/anim/<name>.json, or the
// controller inline as an object.
template <>
struct Codec<AnimatorControllerPtr> {
    static void read(const Json& j, AnimatorControllerPtr& v, LoadContext& ctx);
    static void copy(AnimatorControllerPtr& d, const AnimatorControllerPtr& s, CloneContext&) {
        d = s;
    }
    static Json write(const AnimatorControllerPtr& v);
};

enum class AnimatorUpdateMode { Normal, UnscaledTime };
SR_ENUM_NAMES(AnimatorUpdateMode, "Normal", "UnscaledTime");

enum class AvatarIKGoal { LeftFoot, RightFoot, LeftHand, RightHand };

struct AnimatorClipInfo {
    std::string clip;
    float length = 0;
    float weight = 1;
};

struct AnimatorStateInfo {
    std::string name;
    float length = 0;
    float normalizedTime = 0;  // loops count up past 1 (1.5 = halfway through the second loop)
    bool loop = false;
    bool IsName(std::string_view n) const { return name == n; }
};

// A hand or foot target set in the inverse-kinematics pass.
struct IKGoalState {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    float positionWeight = 0;
    float rotationWeight = 0;
};

class Animator : public Behaviour {
public:
    int frameHooks() const override { return 0; }  // driven by its service
    AnimatorControllerPtr controller;
    bool applyRootMotion = false;
    float speed = 1;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    bool keepStateOnDisable = false;

    static void Describe(TypeInfo<Animator>& type);

    // Parameters -------------------------------------------------------------
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool IsTriggerSet(const std::string& name) const;
    void SetBool(const std::string& name, bool value);
    // False for a bool never set nor declared.
    bool GetBool(const std::string& name) const;

    // States -----------------------------------------------------------------
    // Switches to the state at once. layer -1: the first layer that has it.
    // Returns false (and changes nothing) when no such state exists.
    bool Play(const std::string& stateName, int layer = -1, float normalizedTime = 0);
    int layerCount() const;
    // The clip of the current state (empty when it has none).
    std::vector<AnimatorClipInfo> GetCurrentAnimatorClipInfo(int layer) const;
    // Length of the clip playing on the layer; 0 when none.
    float CurrentClipLength(int layer = 0) const;
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // "" without a controller.
    const std::string& currentStateName(int layer = 0) const;
    float normalizedTime(int layer = 0) const;

    // What the window poses from: the current state and, while a transition
    // fades, the state it came from.
    struct LayerPose {
        const AnimatorState* state = nullptr;
        float time = 0;  // seconds into the state
        const AnimatorState* previous = nullptr;
        float previousTime = 0;
        float weight = 1;  // of `state`; 1 - weight for `previous`
    };
    LayerPose pose(int layer) const;

    // Inverse kinematics (set from OnAnimatorIK) ------------------------------
    void SetIKPosition(AvatarIKGoal goal, const Vec3& position);
    void SetIKRotation(AvatarIKGoal goal, const Quat& rotation);
    void SetIKPositionWeight(AvatarIKGoal goal, float weight);
    void SetIKRotationWeight(AvatarIKGoal goal, float weight);
    Vec3 GetIKPosition(AvatarIKGoal goal) const { return goal_(goal).position; }
    Quat GetIKRotation(AvatarIKGoal goal) const { return goal_(goal).rotation; }
    const IKGoalState& ikGoal(AvatarIKGoal goal) const { return goal_(goal); }
    bool hasIK() const { return controller && controller->anyLayerHasIK(); }

    // Engine use (AnimationService) ---------------------------------------------
    void Advance(float dt);
    void BeginIKPass();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct LayerState {
        int state = -1;
        float time = 0;  // seconds, scaled by state and animator speed
        int previous = -1;
        float previousTime = 0;
        float fade = 0;  // seconds of the running cross-fade
        float fadeElapsed = 0;
    };
    void ResetToDefaults();
    void Sync() const;
    void Enter(int layerIndex, int state, float fade, float time);
    bool Fires(const AnimatorTransition& tr, const AnimatorState& from, float prevTime,
               float time) const;
    const IKGoalState& goal_(AvatarIKGoal g) const { return ik_[static_cast<size_t>(g)]; }
    IKGoalState& goal_(AvatarIKGoal g) { return ik_[static_cast<size_t>(g)]; }

    AnimatorControllerPtr runningController_;  // what layers_ were set up for
    std::vector<LayerState> layers_;
    std::unordered_set<std::string> triggers_;
    std::unordered_map<std::string, bool> bools_;
    std::array<IKGoalState, 4> ik_{};
    bool initialised_ = false;
    bool wasDisabled_ = false;
};

}  // namespace sr
