// Outcome animations of the gambling objects (see gambling_motion.h).
//
// - Every motion is a pure function of the state's progress, so a frame
//   shows the same thing for the same clock.
// - At progress 1 every piece rests: the coin flat on its side, the dice
//   upright, the ball on the ground.

#include "present/gambling_motion.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace sr::present {

namespace {

constexpr float kPi = 3.14159265358979f;

float EaseOut(float t) {
    return 1 - (1 - t) * (1 - t) * (1 - t);
}

int Variant(std::string_view state) {
    return state.size() > 1 && state[1] >= '0' && state[1] <= '9' ? state[1] - '0' : 0;
}

}  // namespace

OutcomeMotion OutcomeMotionFor(std::string_view mesh, const OutcomeState& s) {
    OutcomeMotion m;
    if (s.state.empty() || s.state == "Idle") return m;
    const bool sideA = s.state[0] == 'A' || s.state[0] == 'a';
    const float p = std::clamp(s.progress, 0.0f, 1.0f);
    const int variant = Variant(s.state);

    if (mesh == "Roulette") {
        float turns = 3 + 0.37f * float(variant) + (sideA ? 0 : 0.5f);
        m.local = glm::rotate(glm::mat4(1), 2 * kPi * turns * EaseOut(p), Vec3(0, 1, 0));
    } else if (mesh == "Dice") {
        float hop = 0.9f * std::abs(std::sin(3 * kPi * p)) * (1 - p);
        float spin = 2 * kPi * (2 + variant % 2) * EaseOut(p);
        // Tumble about the dice's centre (its base rests at y = 0).
        m.local = glm::translate(glm::mat4(1), Vec3(0, 0.5f + hop, 0)) *
                  glm::rotate(glm::mat4(1), spin, Vec3(1, 0, 0.6f)) *
                  glm::translate(glm::mat4(1), Vec3(0, -0.5f, 0));
    } else if (mesh == "FlipCoin") {
        float height = 1.6f * std::sin(kPi * p);
        float flips = float(4 + variant) + (sideA ? 0.0f : 0.5f);
        m.local = glm::translate(glm::mat4(1), Vec3(0, 0.5f + height, 0)) *
                  glm::rotate(glm::mat4(1), 2 * kPi * flips * EaseOut(p), Vec3(1, 0, 0)) *
                  glm::translate(glm::mat4(1), Vec3(0, -0.5f, 0));
    } else if (mesh == "Basketball") {
        // From where it rests to the ring (2 up, 1.2 ahead of the ball), then down.
        const Vec3 ring(0, 2.0f, 1.22f);
        if (p < 0.6f) {
            float q = p / 0.6f;
            m.shift = ring * q + Vec3(0, 1.4f * 4 * q * (1 - q), 0);
        } else {
            float q = (p - 0.6f) / 0.4f;
            Vec3 off = sideA ? Vec3(0, 0, 0) : Vec3(0.7f * q, 0.3f * std::sin(kPi * q), 0);
            m.shift = ring + off - Vec3(0, ring.y * q * q, 0);
        }
    } else if (mesh == "ChessPiece") {
        bool winner = s.leftPiece == sideA;
        float direction = s.leftPiece ? 1.0f : -1.0f;
        if (winner) {
            m.shift = Vec3(0.22f * direction * EaseOut(std::min(p * 2, 1.0f)), 0, 0);
        } else if (p > 0.5f) {
            float fall = EaseOut((p - 0.5f) * 2) * kPi / 2;
            // Away from the winner.
            m.local = glm::rotate(glm::mat4(1), fall * direction, Vec3(0, 0, 1));
        }
    }
    return m;
}

}  // namespace sr::present
