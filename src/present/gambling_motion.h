#pragma once
// The outcome animations of the gambling objects. Their animators only name
// a state ("A1", "B2", ... : which side wins, and a variant) and its length;
// the window moves the pieces by that state's progress:
//
// - Roulette: spins, slowing down, a few turns.
// - Dice: hops and tumbles, landing flat.
// - FlipCoin: flips up and lands showing side A (front) or B (back).
// - Basketball: flies in an arc to the ring; through it for A, off the rim
//   to the side for B.
// - ChessPiece: the winning king slides toward the other, which topples.
//
// "Idle" and any state of another mesh leave the piece where it is.

#include <glm/mat4x4.hpp>
#include <string_view>

#include "engine/math.h"

namespace sr::present {

struct OutcomeState {
    std::string_view state;  // e.g. "A1"
    float progress = 0;      // 0 ... 1 through the state
    bool leftPiece = false;  // chess: the piece on the left (the A side)
};

// The motion as two parts: a local transform applied to the piece
// (model * local) and a shift in the gambling object's own axes.
struct OutcomeMotion {
    glm::mat4 local{1.0f};
    Vec3 shift{0, 0, 0};
};

// `canonicalMesh` is the library's name of the piece's mesh.
OutcomeMotion OutcomeMotionFor(std::string_view canonicalMesh, const OutcomeState& s);

}  // namespace sr::present
