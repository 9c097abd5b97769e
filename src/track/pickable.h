#pragma once
// Pickables and the registry of pickable templates.
//
// One `Pickable` serves as a math wall's side (the wall collects it), a
// stand-alone math pickup, a cash pile (beside a CashController: its amount is
// what is picked) and the money on the store's counter (into the coins).
// `PickableManager` names the templates walls build from, by kind.

#include <vector>

#include "engine/engine.h"
#include "game/data/game_enums.h"

namespace sr {

// Adding and multiplying give cash; subtracting and dividing take it.
bool GainsCash(MathTypes type);

class Text;
class SpriteRenderer;
class CashController;
class Collider;

// What holds a pile whose money goes into the coins when the player picks
// it up (the store's cash counter, on a floor above the track): the pile's
// Pickable tells it, and it moves the pile.
class CoinPileHolder {
public:
    virtual ~CoinPileHolder() = default;
    virtual void OnCashPick() = 0;
};

class Pickable : public Behaviour {
public:
    // Fields in declaration order.
    bool StandAlone = true;  // reacts to the player itself; false on math wall sides
    MathTypes type = MathTypes::AddCash;
    int XValue = 0;
    bool canDestroy = true;      // false: empty the attached stack and stay
    bool AddCashInMain = false;  // the amount goes to the coins (the store's counter)
    Ref<Text> Txt;
    Ref<SpriteRenderer> Img;
    Ref<CashController> controller;  // found before the first frame
    // The store's CashCounter among the parents (the first CoinPileHolder),
    // found before the first frame when AddCashInMain is set.
    Ref<Component> cc;

    // Label and panel colour from `type` and `XValue`.
    void Setup();
    // Removes the label and the panel.
    void onPicked();

    static void Describe(TypeInfo<Pickable>& t);

protected:
    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    // A new type or value shows on the label at once.
    bool ApplyContentChange(const Component& fresh, const std::vector<const FieldDesc*>& changed,
                            CloneContext& map) override;

private:
    void Pick();
    bool consumed_ = false;      // destroyed at the end of the frame; ignore other colliders
    bool missedByFail_ = false;  // entered while the run had failed: taken after a revive
};

struct PickableClass {
    PickableTypes Type = PickableTypes::Math;
    Ref<GameObject> obj;  // the template
    static void Describe(TypeInfo<PickableClass>& t) {
        t.field("Type", &PickableClass::Type).field("obj", &PickableClass::obj);
    }
};

class PickableManager : public Behaviour {
public:
    // The content file of the game's registry, which level content is checked
    // against when it loads.
    static constexpr const char* kRegistryFile = "templates/managers/pickable_manager.json";

    // The registered manager.
    static inline WorldLocal<Ref<PickableManager>> Instance;
    std::vector<PickableClass> pickableData;

    // Registers the first active manager of the scene if none is registered.
    static void setInstance();
    // A manager being created: registers itself and survives scene loads, or
    // destroys its own object when another one is registered already.
    void getInstance();
    // The template of the first entry of that kind; null when there is none.
    GameObject* getPickable(PickableTypes Type) const;

    static void Describe(TypeInfo<PickableManager>& t);

protected:
    void Awake() override;
};

// The registry's template of a kind as content declares it (the registry file
// above), for the content checks of the walls. Throws ContentError through
// `ctx` when the kind is missing.
void RequireRegistryKind(PickableTypes kind, const char* field, LoadContext& ctx);

}  // namespace sr
