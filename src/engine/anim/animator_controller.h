#pragma once
// Animation state machines as content.
//
// A controller is a list of layers; each layer has states (a clip length, a
// loop flag, optional root motion) and transitions between them, fired by
// triggers, by bool parameters or when a clip ends. Controllers are immutable
// once loaded and shared by every animator (and every clone) that uses them.
// The JSON format is described in docs/content.md, section "Animation".

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace sr {

class LoadContext;

struct AnimatorState {
    std::string name;
    std::string clip;  // the clip the window poses from; "" when the state has none
    float length = 0;  // clip length in seconds; 0 with no clip
    bool loop = false;
    float speed = 1;
    Vec3 motion{0, 0, 0};  // root motion: velocity in the object's local axes, units/s
    float yawRate = 0;     // root motion: turn about world up, degrees/s
    bool hasClip() const { return !clip.empty() && length > 0; }
};

struct AnimatorCondition {
    std::string parameter;
    bool value = true;
};

struct AnimatorTransition {
    static constexpr int kAnyState = -1;
    int from = kAnyState;  // state index in the layer, or kAnyState
    int to = 0;
    std::string trigger;                   // "" when not fired by a trigger
    std::vector<AnimatorCondition> bools;  // all must hold
    float exitTime = -1;  // normalised time the source clip must have reached; < 0: none
    float fade = 0;       // seconds of cross-fade for the window's pose blending
    // An any-state transition may restart its own target (by default when it has a trigger).
    bool toSelf = false;
};

struct AnimatorLayer {
    std::string name;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;  // any-state ones are tried first
    int defaultState = 0;
    bool ikPass = false;  // the inverse-kinematics pass runs for this layer

    // Index of the state, or -1.
    int FindState(std::string_view name) const;
};

class AnimatorController {
public:
    std::string name;  // the file's name under content/anim/, "" for inline controllers
    std::vector<AnimatorLayer> layers;
    std::map<std::string, bool> bools;  // declared bool parameters and their defaults
    nlohmann::json source;              // what was read (written back for debugging)

    // Reads a controller; mistakes are reported through `ctx` (file and JSON path).
    static std::shared_ptr<const AnimatorController> Parse(const nlohmann::json& j,
                                                           LoadContext& ctx, std::string name = {});
    // A controller by name from content/anim/<name>.json of the current world,
    // loaded once per world. Throws ContentError naming that file.
    static std::shared_ptr<const AnimatorController> Load(const std::string& name);

    bool anyLayerHasIK() const;
};

using AnimatorControllerPtr = std::shared_ptr<const AnimatorController>;

}  // namespace sr
