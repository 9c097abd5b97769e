#pragma once
// A scripted player on the real game scene: steers with one finger toward the
// better side of the next math wall, round pickups that take cash, and splits
// each bet, right then left.
// Tests call Steer() once a frame while the run goes on.

#include <algorithm>

#include "engine/physics/collider.h"
#include "game/data/game_data.h"
#include "support/game_scene.h"
#include "track/math_wall.h"
#include "track/pickable.h"

namespace sr::test {

inline long long ApplyGate(MathTypes type, long long value, long long cash) {
    switch (type) {
        case MathTypes::AddCash:
            return cash + value;
        case MathTypes::SubtructCash:
            return cash - value;
        case MathTypes::MultiplayCash:
            return cash * value;
        case MathTypes::DivideCash:
            return value ? cash / value : cash;
    }
    return cash;
}

class GoodPlayerTest : public GameSceneTest {
protected:
    // The finger's offset from where it went down, as a fraction of the screen width.
    void SteerBy(float h) { MoveFinger(0.5f + std::clamp(h, -0.3f, 0.3f)); }
    void MoveFinger(float fx) {
        fingerX_ = std::clamp(fx, 0.05f, 0.95f);
        MoveTo(fingerX_);
    }

    // The next math wall the runner has not gone through yet, or null.
    MathWall* NextWall(float z) {
        MathWall* best = nullptr;
        for (MathWall* w : world().FindObjectsOfType<MathWall>()) {
            auto* c = w->GetComponent<BoxCollider>();
            if (!c || !c->enabled() || IsDestroyPending(*c)) continue;
            float wz = w->transform().position().z;
            if (wz < z - 0.3f) continue;
            if (!best || wz < best->transform().position().z) best = w;
        }
        return best;
    }

    // The nearest pickup that takes cash, ahead of the runner and before `beforeZ`.
    Pickable* NextBadPickup(float z, float beforeZ) {
        Pickable* best = nullptr;
        for (Pickable* p : world().FindObjectsOfType<Pickable>()) {
            if (!p->StandAlone || p->type == MathTypes::AddCash ||
                p->type == MathTypes::MultiplayCash)
                continue;
            auto* c = p->GetComponent<Collider>();
            if (!c || !c->enabled() || IsDestroyPending(*c)) continue;
            const float pz = p->transform().position().z;
            if (pz < z - 0.3f || pz > beforeZ) continue;
            if (!best || pz < best->transform().position().z) best = p;
        }
        return best;
    }

    // Steers toward x = target (the finger follows the runner's distance to it).
    void SteerTo(float target) { SteerBy((target - player().transform().position().x) * 0.06f); }

    // One frame's steering of a player who picks well.
    void Steer() {
        const Vec3 pos = player().transform().position();
        if (player().CanAim) {
            // Betting: face right for the first half of the drain, then left;
            // the finger slides until the runner faces that way.
            const double now = world().clock().time;
            if (betStart_ < 0) {
                betStart_ = now;
                betLength_ = std::min(5.0f, float(hand().totalCash) / 30.0f);
            }
            const float want = now - betStart_ < betLength_ / 2 ? 20.0f : -20.0f;
            float yaw = player().transform().localEulerAngles().y;
            if (yaw > 180) yaw -= 360;
            // The finger slides at most 0.6 of the screen's width a second,
            // whatever the frame rate.
            const float reach = 0.6f * world().clock().deltaTime;
            MoveFinger(fingerX_ + std::clamp((want - yaw) * 0.1f * reach, -reach, reach));
            return;
        }
        betStart_ = -1;
        float target = 0;
        MathWall* w = NextWall(pos.z);
        if (w) {
            const long long cash = hand().totalCash;
            const long long left = ApplyGate(w->LeftSide.type, w->LeftSide.XValue, cash);
            const long long right = ApplyGate(w->RightSide.type, w->RightSide.XValue, cash);
            target = left > right ? -1.0f : 1.0f;
        }
        // A pickup that takes cash, in the lane before the wall: round it.
        const float wallZ = w ? w->transform().position().z : 1e9f;
        if (Pickable* bad = NextBadPickup(pos.z, wallZ);
            bad && std::abs(bad->transform().position().x - target) < 1.0f)
            target = bad->transform().position().x > 0 ? -1.0f : 1.0f;
        SteerTo(target);
    }

    // Starts level `index` (0-based) as a returning player who has rated the game.
    void StartLevel(int index) {
        GameData::LevelNo(index);
        GameData::VisibleLevelId(index);
        GameData::IsRated(1);
        Play();
        Tap();
        FingerDown();
    }
    // The finger goes down again in the middle, to steer from there.
    void FingerDown() {
        fingerX_ = 0.5f;
        Down(fingerX_);
    }

private:
    float fingerX_ = 0.5f;
    double betStart_ = -1;
    float betLength_ = 0;
};

}  // namespace sr::test
