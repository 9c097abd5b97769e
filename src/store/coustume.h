#pragma once
// The running character's costumes: as the cash in its hand crosses fixed
// steps the character changes into the next costume, with a magic effect;
// each costume shows its variants in turn.

#include <vector>

#include "engine/engine.h"

namespace sr {

// One variant of a costume: the objects that together make it.
struct Coustume_Types {
    std::vector<Ref<GameObject>> Parts;

    void Active(bool action);

    static void Describe(TypeInfo<Coustume_Types>& t);
};

class Coustume : public Behaviour {
public:
    std::vector<Coustume_Types> Combinations;
    int count = 0;  // the variant shown next

    // Hides every variant; when switched on, shows the next one in turn.
    void Active(bool action);

    static void Describe(TypeInfo<Coustume>& t);
};

class CoustumeController : public Behaviour {
public:
    std::vector<Ref<Coustume>> Cloths;  // in order of increasing cash
    std::vector<Vec2> Cash;             // kept for designers; nothing reads it
    int MaxCash = 0;                    // the carried cash of the last costume's step
    int previousIndex = 0;              // the step shown last

    // The costume step of a carried amount: amount / (MaxCash / costumes),
    // clamped into 0 ... costumes (one past the last costume). 0 when there
    // are no steps to take (no costumes, or MaxCash below their number).
    static int StepIndex(int carried, int maxCash, int costumes);

    // Shows costume `index` (clamped into -1 ... costumes - 1; -1 hides all).
    void Active(int index);
    // Follows the hand stack: a new step changes the costume, with the effect.
    void UpdatePlayer();
    // Fills Cloths with the costumes on this object and below it (authoring).
    void CollectFromChild();

    static void Describe(TypeInfo<CoustumeController>& t);

protected:
    void Update() override;
};

}  // namespace sr
