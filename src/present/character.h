#pragma once
// The low-poly people: the runner, the partner and the store's customers,
// built from boxes and spheres and posed by their animation state's name.
//
// On the scene, a person's material colour is its skin tone; the material's
// named colours "_Shirt", "_Pants", "_Hair" and "_Shoes" dress it (otherwise
// the look of its name does).
//
// States: "Idle", "Running", "Walking", "Falling", "JumpOnWall", "Sad",
// "Dance", "Kiss", "Slide"; any other name poses like "Idle". Each pose is a
// function of the state's time, so a frame is the same for the same clock.

#include <optional>
#include <string_view>
#include <vector>

#include "present/frame.h"

namespace sr::present {

struct CharacterLook {
    Vec3 skin{0.95f, 0.78f, 0.65f};
    Vec3 hair{0.23f, 0.16f, 0.1f};
    Vec3 shirt{0.18f, 0.53f, 0.87f};
    Vec3 pants{0.2f, 0.29f, 0.37f};
    Vec3 shoes{0.96f, 0.96f, 0.96f};
    bool longHair = false;
    bool skirt = false;
};

// The look named by a mesh name ("character", "partner", "customer", matched
// like mesh names), with a variant number for customers; false when the name
// is not a person.
bool CharacterLookFor(std::string_view meshName, unsigned variant, CharacterLook& out);

struct Pose {
    std::string_view state = "Idle";
    float time = 0;  // seconds in the state (or game time)
    // While a transition fades: the state it comes from, and the weight of
    // `state` (1: the new state alone).
    std::string_view fromState;
    float fromTime = 0;
    float weight = 1;
    // World point the right hand reaches for (the stack of bills), if any.
    std::optional<Vec3> rightHandGoal;
};

// Appends the body parts of a person standing at `model` (feet at the origin,
// facing +z, about 1.8 units tall) to `out`.
void AddCharacter(const glm::mat4& model, const CharacterLook& look, const Pose& pose,
                  std::vector<MeshInstance>& out);

}  // namespace sr::present
