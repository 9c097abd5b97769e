#pragma once
// Flying coins on the interface: a generator spawns a batch of coin sprites
// and each coin pops in, waits, flies to its target (an interface element or
// the screen point of a world object) and shrinks away.

#include "engine/engine.h"

namespace sr {

class RectTransform;

class CoinsGenerator : public Behaviour {
public:
    Ref<Transform> endingPosition;  // target when the caller gives none
    Ref<Transform> ending2;         // kept for designers; nothing reads it
    Ref<GameObject> coin;           // template carrying a MoveCoins
    float InitDelay = 0;
    float randomDifference = 5;  // scatter of the spawn point on x and y
    float waitInGenerate = 0.125f;
    int totalNumOfCoins = 0;
    Ref<GameObject> tempCoins;  // the coin spawned last

    // One batch toward `temp` (or endingPosition when null). A count other
    // than -1 replaces totalNumOfCoins first; -1 keeps the last one given.
    void Generate(Transform* temp, int Coins);

    static void Describe(TypeInfo<CoinsGenerator>& t);

private:
    Routine InstentiateCoins(Ref<Transform> target);
};

class MoveCoins : public Behaviour {
public:
    float speed = 10;  // the flight lasts 1 / speed seconds
    Ref<Transform> target;
    bool IsWordPosition = false;  // target is a world object: fly to its screen point
    float Delay = 0;
    AnimationCurve behavior;  // flight progress -> interpolation factor (unclamped)
    Ref<RectTransform> RT;
    bool startMove = false;  // set once the coin has finished

    static void Describe(TypeInfo<MoveCoins>& t);

protected:
    void Start() override;
    void OnDisable() override;

private:
    Routine WaitingToMove();
    // Where the coin is headed now; false while it has nowhere to go.
    bool Goal(Vec3& out) const;
};

}  // namespace sr
