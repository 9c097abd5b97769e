#pragma once
// A scripted player on the real game scene: steers with one finger toward the
// better side of the next math wall and splits each bet, right then left.
// Tests call Steer() once a frame while the run goes on.

#include <algorithm>

#include "engine/physics/collider.h"
#include "game/data/game_data.h"
#include "support/game_scene.h"
#include "track/math_wall.h"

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
            MoveFinger(fingerX_ + std::clamp((want - yaw) * 0.001f, -0.01f, 0.01f));
            return;
        }
        betStart_ = -1;
        float target = 0;
        if (MathWall* w = NextWall(pos.z)) {
            const long long cash = hand().totalCash;
            const long long left = ApplyGate(w->LeftSide.type, w->LeftSide.XValue, cash);
            const long long right = ApplyGate(w->RightSide.type, w->RightSide.XValue, cash);
            target = left > right ? -1.0f : 1.0f;
        }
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
