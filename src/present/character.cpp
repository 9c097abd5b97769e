// Posing the low-poly people.
//
// - Limbs hang down (-y) from their joints; a positive pitch swings a limb
//   forward (+z), a positive roll lifts an arm sideways away from the body.
// - The right hand goal bends the right arm toward a world point (a
//   two-segment reach without elbow solving: both segments aim at it).

#include "present/character.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

namespace sr::present {

namespace {

// Builds a person from scaled cubes, spheres and a cone, appended to the caller's list of mesh
// instances. PoseFor turns a state name and a time into joint values, Mix blends two such sets
// during a transition, and AddCharacter turns the result into matrices. The head, arms and legs
// are placed relative to the pelvis matrix, so moving or turning the pelvis carries the whole
// body. No pose is remembered between calls: the caller supplies the states, times and blend
// weight.
constexpr float kDeg = 3.14159265358979f / 180.0f;

struct Limb {
    float pitch = 0;  // degrees, forward positive
    float roll = 0;   // degrees, outward positive
    float bend = 0;   // degrees at the elbow or knee
};

struct Joints {
    float pelvisY = 0.95f, pelvisX = 0;
    float lean = 0;   // degrees forward
    float twist = 0;  // degrees about y
    float headPitch = 0;
    Limb armL, armR, legL, legR;
};

// Computes the pose directly from the state and its time in seconds, so any moment can be asked
// for in any order. Joints a branch does not set keep their defaults, and an unknown state name
// gets the gentle idle sway at the end.
Joints PoseFor(std::string_view state, float t) {
    Joints j;
    j.armL.roll = j.armR.roll = 8;
    const float pi2 = 6.2831853f;
    if (state == "Running" || state == "Walking") {
        bool run = state == "Running";
        // One full stride, left and right, per cycle: 2.2 cycles a second running and 1.1 walking.
        float ph = pi2 * (run ? 2.2f : 1.1f) * t;
        float s = std::sin(ph);
        float amp = run ? 42.f : 24.f;
        j.legL.pitch = amp * s;
        j.legR.pitch = -amp * s;
        // The clamped cosines fold the knees in opposite halves of the cycle. Running at ph = 0,
        // the left knee has its base 15 degrees and the right 15 + 55 = 70.
        j.legL.bend = (run ? 15.f : 5.f) + (run ? 55.f : 25.f) * std::max(0.f, -std::cos(ph));
        j.legR.bend = (run ? 15.f : 5.f) + (run ? 55.f : 25.f) * std::max(0.f, std::cos(ph));
        // Each arm swings against the leg on its own side, at 80% of its angle: at most 33.6
        // degrees when running.
        j.armL.pitch = -amp * 0.8f * s;
        j.armR.pitch = amp * 0.8f * s;
        j.armL.bend = j.armR.bend = run ? 75.f : 20.f;
        j.lean = run ? 12.f : 3.f;
        j.pelvisY += (run ? 0.05f : 0.02f) * std::abs(std::sin(ph));
    } else if (state == "Falling") {
        // Arms overhead, waving between 125 and 155 degrees.
        j.armL.roll = j.armR.roll = 140 + 15 * std::sin(t * 9);
        j.legL.pitch = 30;
        j.legR.pitch = -15;
        j.legL.bend = j.legR.bend = 40;
        j.lean = -12;
    } else if (state == "JumpOnWall") {
        j.armL.roll = j.armR.roll = 160;
        j.legL.pitch = j.legR.pitch = 65;
        j.legL.bend = j.legR.bend = 100;
        j.pelvisY += 0.1f;
    } else if (state == "Sad") {
        // Out of cash: a stumble forward, then down on the knees, head hung.
        auto ease = [](float a, float b, float x) {
            // Smoothstep: 0 up to a, 1 from b on, and level at both ends so that the movement
            // starts and stops softly.
            float k = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
            return k * k * (3 - 2 * k);
        };
        // The stumble ends at 0.3 s, just as the kneeling begins, so the kneel terms correct a
        // completed stumble. The knees bend 20 degrees by 0.3 s and 95 by 0.8 s, while both legs
        // settle at a pitch of 10. After that only the slow twist still moves.
        const float trip = ease(0, 0.3f, t), kneel = ease(0.3f, 0.8f, t);
        j.lean = 38 * trip - 10 * kneel;
        j.armL.pitch = j.armR.pitch = 70 * trip - 50 * kneel;
        j.armL.roll = j.armR.roll = 25 * trip - 20 * kneel + 3;
        j.legL.pitch = -25 * trip + 35 * kneel;
        j.legR.pitch = 35 * trip - 25 * kneel;
        j.legL.bend = j.legR.bend = 20 * trip + 75 * kneel;
        j.pelvisY -= 0.36f * kneel;
        j.headPitch = 10 * trip + 25 * kneel;
        j.twist = 3 * kneel * std::sin(t * 1.5f);
    } else if (state == "Dance") {
        // The arms pump twice for each sway of the hips, in opposition: one is at 160 degrees when
        // the other is at 100.
        float s = std::sin(t * 6), c = std::cos(t * 3);
        j.armL.roll = 130 + 30 * s;
        j.armR.roll = 130 - 30 * s;
        j.armL.bend = j.armR.bend = 30;
        j.pelvisX = 0.06f * c;
        j.twist = 18 * std::sin(t * 3);
        j.legL.bend = 15 + 15 * std::max(0.f, s);
        j.legR.bend = 15 + 15 * std::max(0.f, -s);
        j.pelvisY -= 0.03f * std::abs(s);
    } else if (state == "Kiss") {
        j.lean = 16;
        j.armL.pitch = j.armR.pitch = 75;
        j.armL.roll = j.armR.roll = 20;
        j.armL.bend = j.armR.bend = 40;
        j.headPitch = 8;
    } else if (state == "Slide") {
        j.pelvisY = 0.72f;
        j.legL.pitch = j.legR.pitch = 55;
        j.legL.bend = j.legR.bend = 75;
        j.armL.roll = j.armR.roll = 75 + 8 * std::sin(t * 4);
        j.lean = 20;
    } else {
        j.pelvisY += 0.01f * std::sin(t * 2.2f);
        j.armL.roll = j.armR.roll = 8 + 2 * std::sin(t * 2.2f);
    }
    return j;
}

Limb Mix(const Limb& a, const Limb& b, float t) {
    return {a.pitch + (b.pitch - a.pitch) * t, a.roll + (b.roll - a.roll) * t,
            a.bend + (b.bend - a.bend) * t};
}

// Cross-fade of two poses, `t` toward `b`.
Joints Mix(const Joints& a, const Joints& b, float t) {
    // Angles blend linearly, without wrapping at 360: an arm roll going from 8 to 140 is at 41 a
    // quarter of the way through.
    auto f = [t](float x, float y) { return x + (y - x) * t; };
    Joints j;
    j.pelvisY = f(a.pelvisY, b.pelvisY);
    j.pelvisX = f(a.pelvisX, b.pelvisX);
    j.lean = f(a.lean, b.lean);
    j.twist = f(a.twist, b.twist);
    j.headPitch = f(a.headPitch, b.headPitch);
    j.armL = Mix(a.armL, b.armL, t);
    j.armR = Mix(a.armR, b.armR, t);
    j.legL = Mix(a.legL, b.legL, t);
    j.legR = Mix(a.legR, b.legR, t);
    return j;
}

glm::mat4 Rot(float degrees, Vec3 axis) {
    return glm::rotate(glm::mat4(1), degrees * kDeg, axis);
}

// Scales after translating, so `center` is in the units of `m` and not multiplied by `size`. The
// instance holds a pointer to the mesh, which must therefore outlive it.
void Part(std::vector<MeshInstance>& out, const char* mesh, const glm::mat4& m, Vec3 center,
          Vec3 size, Vec3 color) {
    glm::mat4 p = glm::scale(glm::translate(m, center), size);
    out.push_back({&ProceduralMesh(mesh), p, Vec4(color, 1)});
}

// A two-segment limb hanging from `joint`; returns the matrix at its end.
glm::mat4 AddLimb(std::vector<MeshInstance>& out, glm::mat4 joint, const Limb& l, float side,
                  float upper, float lower, float thick, Vec3 upperColor, Vec3 lowerColor,
                  bool isArm) {
    // Pitch is applied first and roll second, about the joint's own z axis. Multiplying by side
    // mirrors the roll, so a positive value goes outward on both sides.
    glm::mat4 m = joint * Rot(l.roll * side, {0, 0, 1}) * Rot(-l.pitch, {1, 0, 0});
    Part(out, "Cube", m, {0, -upper * 0.5f, 0}, {thick, upper, thick}, upperColor);
    // Elbows bend forward, knees backward.
    glm::mat4 e = glm::translate(m, {0, -upper, 0}) * Rot(isArm ? -l.bend : l.bend, {1, 0, 0});
    Part(out, "Cube", e, {0, -lower * 0.5f, 0}, {thick * 0.9f, lower, thick * 0.9f}, lowerColor);
    // Free of the segments' scaling, which Part applies to its own copy, so a hand or foot can be
    // attached at true size.
    return glm::translate(e, {0, -lower, 0});
}

}  // namespace

// Matches the normalised name, so the lists below must hold names in that form. An unknown name
// returns false and leaves `out` untouched.
bool CharacterLookFor(std::string_view meshName, unsigned variant, CharacterLook& out) {
    auto rgb = [](int hex) {
        return Vec3(float((hex >> 16) & 255) / 255.f, float((hex >> 8) & 255) / 255.f,
                    float(hex & 255) / 255.f);
    };
    const std::string n = NormalizeMeshName(meshName);
    auto is = [&](std::initializer_list<const char*> names) {
        for (const char* x : names)
            if (n == x) return true;
        return false;
    };
    if (is({"character", "runner", "player", "idleplayer", "man"})) {
        // Starts from the defaults, so nothing of a look already in `out` survives.
        out = CharacterLook{};
        return true;
    }
    if (is({"partner", "girl", "girlfriend", "woman"})) {
        out = CharacterLook{};
        out.shirt = rgb(0xff6fa5);
        out.pants = rgb(0xff8fbd);
        out.hair = rgb(0x8a4b20);
        out.shoes = rgb(0xd63a6e);
        out.longHair = out.skirt = true;
        return true;
    }
    if (is({"customer", "shopper", "npc"})) {
        static const int shirts[] = {0xe74c3c, 0x27ae60, 0x8e44ad, 0xf39c12, 0x16a085, 0x2c3e50};
        static const int pants[] = {0x34495e, 0x7f8c8d, 0x2d3436, 0x6c5ce7};
        static const int hair[] = {0x2d1b0e, 0xc89b3c, 0x5a3214, 0x111111};
        static const int skin[] = {0xf2c7a5, 0xd9a27e, 0x8d5b3e, 0xffe0c4};
        out = CharacterLook{};
        // Different divisors keep the colours from changing in step. Variant 7 takes shirt 1,
        // pants 1, hair 2 and skin 1, counting from 0, and being odd it gets long hair and a
        // skirt. The same variant gives the same person each time.
        out.shirt = rgb(shirts[variant % 6]);
        out.pants = rgb(pants[(variant / 6) % 4]);
        out.hair = rgb(hair[(variant / 3) % 4]);
        out.skin = rgb(skin[(variant / 5) % 4]);
        out.longHair = out.skirt = (variant % 2) == 1;
        return true;
    }
    return false;
}

void AddCharacter(const glm::mat4& model, const CharacterLook& look, const Pose& pose,
                  std::vector<MeshInstance>& out) {
    Joints j = PoseFor(pose.state, pose.time);
    // Weight 0 is entirely the earlier pose and 1 the new one; without a fromState there is
    // nothing to blend.
    if (!pose.fromState.empty() && pose.weight < 1)
        j = Mix(PoseFor(pose.fromState, pose.fromTime), j, std::clamp(pose.weight, 0.0f, 1.0f));
    // On the ground the lower foot touches it, whatever the legs do (airborne
    // poses keep their height).
    if (pose.state != "Falling" && pose.state != "JumpOnWall") {
        // Adds up the height from sole to pelvis for one leg: the hip offset, the two segments at
        // their angles, and 0.065 for the foot, whose centre is 0.03 below the ankle and which is
        // 0.07 thick. An upright straight leg gives 0.965. The lengths repeat those used for the
        // legs below, so change them together.
        auto drop = [&](const Limb& leg) {
            float thigh = (leg.pitch - j.lean) * kDeg, shin = thigh - leg.bend * kDeg;
            return 0.02f + 0.45f * std::cos(thigh) + 0.43f * std::cos(shin) + 0.065f;
        };
        // The leg that reaches further down sets the height.
        j.pelvisY = std::max(drop(j.legL), drop(j.legR));
    }
    glm::mat4 pelvis = glm::translate(model, {j.pelvisX, j.pelvisY, 0}) * Rot(j.twist, {0, 1, 0}) *
                       Rot(-j.lean, {1, 0, 0});
    // Hips and torso.
    Part(out, "Cube", pelvis, {0, 0.02f, 0}, {0.36f, 0.16f, 0.22f}, look.pants);
    Part(out, "Cube", pelvis, {0, 0.33f, 0}, {0.42f, 0.5f, 0.24f}, look.shirt);
    if (look.skirt) {
        // Hangs from the pelvis rather than the legs, so it does not follow their swing.
        glm::mat4 s = glm::translate(pelvis, {0, -0.2f, 0});
        Part(out, "Cone", s, {0, 0.2f, 0}, {0.56f, 0.42f, 0.44f}, look.shirt * 0.9f);
    }
    // Head, hair, nose.
    glm::mat4 neck = glm::translate(pelvis, {0, 0.6f, 0}) * Rot(-j.headPitch, {1, 0, 0});
    Part(out, "Cube", neck, {0, 0.03f, 0}, {0.1f, 0.08f, 0.1f}, look.skin);
    Part(out, "Sphere", neck, {0, 0.2f, 0}, {0.3f, 0.32f, 0.3f}, look.skin);
    Part(out, "Sphere", neck, {0, 0.27f, -0.02f}, {0.32f, 0.22f, 0.32f}, look.hair);
    if (look.longHair) Part(out, "Cube", neck, {0, 0.12f, -0.12f}, {0.3f, 0.34f, 0.08f}, look.hair);
    // The face looks along +z, so these two go on the front, mirrored about x = 0, while long hair
    // goes behind the head.
    Part(out, "Cube", neck, {-0.06f, 0.21f, 0.145f}, {0.035f, 0.05f, 0.02f}, Vec3(0.1f));
    Part(out, "Cube", neck, {0.06f, 0.21f, 0.145f}, {0.035f, 0.05f, 0.02f}, Vec3(0.1f));

    // Arms.
    for (int side : {-1, 1}) {
        // Side -1 is the left, at negative x, and takes the left joint values; the legs follow the
        // same rule.
        glm::mat4 shoulder = glm::translate(pelvis, {0.27f * float(side), 0.52f, 0});
        Limb arm = side < 0 ? j.armL : j.armR;
        // The goal overrides the pose for the right arm only.
        if (side > 0 && pose.rightHandGoal) {
            // Aim the arm at the goal, in the shoulder's frame.
            glm::mat4 inv = glm::inverse(shoulder);
            Vec3 local = Vec3(inv * Vec4(*pose.rightHandGoal, 1));
            // A goal right at the shoulder has no direction to normalise, so the posed arm is
            // drawn instead.
            if (glm::length(local) > 1e-4f) {
                Vec3 dir = glm::normalize(local);
                // Turns the arm's rest direction, straight down, onto the goal's direction; both
                // must be unit vectors.
                Quat q = glm::rotation(Vec3(0, -1, 0), dir);
                glm::mat4 m = shoulder * glm::mat4_cast(q);
                // The arm keeps its fixed length: the hand sits 0.58 from the shoulder, pointing
                // at the goal however near or far that is.
                Part(out, "Cube", m, {0, -0.15f, 0}, {0.1f, 0.3f, 0.1f}, look.shirt);
                Part(out, "Cube", m, {0, -0.43f, 0}, {0.09f, 0.26f, 0.09f}, look.skin);
                Part(out, "Sphere", m, {0, -0.58f, 0}, Vec3(0.11f), look.skin);
                continue;
            }
        }
        glm::mat4 hand = AddLimb(out, shoulder, arm, float(side), 0.3f, 0.27f, 0.1f, look.shirt,
                                 look.skin, true);
        Part(out, "Sphere", hand, {0, -0.03f, 0}, Vec3(0.11f), look.skin);
    }
    // Legs.
    for (int side : {-1, 1}) {
        glm::mat4 hip = glm::translate(pelvis, {0.11f * float(side), -0.02f, 0});
        Limb leg = side < 0 ? j.legL : j.legR;
        glm::mat4 foot = AddLimb(out, hip, leg, float(side), 0.45f, 0.43f, 0.14f, look.pants,
                                 look.pants * 0.9f, false);
        // Shifted toward +z so that the toes reach further forward than the heel does back.
        Part(out, "Cube", foot, {0, -0.03f, 0.05f}, {0.14f, 0.07f, 0.24f}, look.shoes);
    }
}

}  // namespace sr::present
