#pragma once
// A math wall: a gate with two panels side by side, each an operation on the
// carried cash ("+", "-", "x" or "÷" and a number). The character runs
// through one half and that half's operation is applied once. Which side is
// shown on the left is drawn each time the wall is built.

#include "engine/engine.h"
#include "game/data/game_enums.h"
#include "track/pickable.h"

namespace sr {

class Collider;

// One side of a math wall.
struct WallSides {
    MathTypes type = MathTypes::AddCash;
    int XValue = 0;     // the operand; at least 1 for DivideCash
    Ref<Pickable> Obj;  // the spawned panel (filled by Setup)
    static void Describe(TypeInfo<WallSides>& t);
};

class MathWall : public Behaviour {
public:
    WallSides LeftSide, RightSide;
    WallSides tempSide;

    // Builds the panels and the trigger (before the first frame).
    void Setup();
    // Removes what Setup built and draws the side order again.
    void _Reset();
    void SwitchSide();
    // Applies the side to the hand stack and closes the wall.
    void Collect(WallSides& side);

    static void Describe(TypeInfo<MathWall>& t);

protected:
    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    // New side values go onto the panels already built, each on the side it
    // was drawn to; a wall the runner went through stays as it was.
    bool ApplyContentChange(const Component& fresh, const std::vector<const FieldDesc*>& changed,
                            CloneContext& map) override;

private:
    bool swapped_ = false;  // the content's left side shows on the right
};

}  // namespace sr
