// Costumes on the running character.
//
// - While the runner moves on its own (TempStop false), every frame the hand
//   stack's cash picks a step: cash / (MaxCash / costumes), clamped into
//   0 ... costumes. A new step shows that costume (the count itself shows the
//   last one again, in its next variant) and spawns the magic effect on the
//   character; an unchanged step does nothing, so a level starts with no
//   change and no effect.
// - Falling cash goes back down the steps the same way.
// - Content is checked at load: MaxCash must be at least the number of
//   costumes (each step at least 1), and every costume needs a variant.

#include "store/coustume.h"

#include <algorithm>

#include "cash/cash_controller.h"
#include "feedback/feedback.h"
#include "runner/player_movement.h"

namespace sr {

SR_COMPONENT(Coustume);
SR_COMPONENT(CoustumeController);

namespace {

void CheckController(const CoustumeController& c, LoadContext& ctx) {
    for (size_t i = 0; i < c.Cloths.size(); ++i)
        if (!c.Cloths[i]) {
            PathScope list(ctx, "Cloths");
            PathScope entry(ctx, i);
            ctx.Fail("names no costume");
        }
    if (!c.Cloths.empty() && c.MaxCash < int(c.Cloths.size())) {
        PathScope s(ctx, "MaxCash");
        ctx.Fail("MaxCash must be at least the number of costumes (" +
                 std::to_string(c.Cloths.size()) + "), got " + std::to_string(c.MaxCash) +
                 ": each costume needs a step of at least 1");
    }
}
SR_CONTENT_CHECK(CoustumeController, CheckController);

void CheckCoustume(const Coustume& c, LoadContext& ctx) {
    PathScope s(ctx, "Combinations");
    if (c.Combinations.empty())
        ctx.Fail("a costume needs at least one variant (a list of the objects it shows)");
}
SR_CONTENT_CHECK(Coustume, CheckCoustume);

}  // namespace

// ---- Coustume_Types and Coustume ---------------------------------------------------

void Coustume_Types::Describe(TypeInfo<Coustume_Types>& t) {
    t.field("Parts", &Coustume_Types::Parts);
}

void Coustume_Types::Active(bool action) {
    for (const Ref<GameObject>& part : Parts)
        if (part) part->SetActive(action);
}

void Coustume::Describe(TypeInfo<Coustume>& t) {
    t.field("Combinations", &Coustume::Combinations).field("count", &Coustume::count);
}

void Coustume::Active(bool action) {
    for (Coustume_Types& variant : Combinations) variant.Active(false);
    const int n = int(Combinations.size());
    if (n == 0) return;  // refused by the content check
    if (action) {
        // A count from a designer may be anything; the variant is always one of the list.
        const int i = ((count % n) + n) % n;
        Combinations[size_t(i)].Active(true);
        count = i + 1;
    }
    if (count % n == 0) count = 0;
}

// ---- CoustumeController ---------------------------------------------------------------

void CoustumeController::Describe(TypeInfo<CoustumeController>& t) {
    t.field("Cloths", &CoustumeController::Cloths)
        .field("Cash", &CoustumeController::Cash)
        .field("MaxCash", &CoustumeController::MaxCash)
        .field("previousIndex", &CoustumeController::previousIndex)
        .method("Active", &CoustumeController::Active)
        .method("UpdatePlayer", &CoustumeController::UpdatePlayer)
        .method("CollectFromChild", &CoustumeController::CollectFromChild);
}

int CoustumeController::StepIndex(int carried, int maxCash, int costumes) {
    if (costumes <= 0) return 0;
    const int step = maxCash / costumes;
    if (step <= 0) return 0;
    return std::clamp(carried / step, 0, costumes);
}

void CoustumeController::Update() {
    PlayerMovement* runner = PlayerMovement::LevelRunner();
    if (!runner || runner->TempStop) return;
    UpdatePlayer();
}

void CoustumeController::UpdatePlayer() {
    CashController* hand = PlayerMovement::LevelHandStack();
    PlayerMovement* player = PlayerMovement::LevelRunner();
    if (!hand || !player) return;
    const int index = StepIndex(hand->totalCash, MaxCash, int(Cloths.size()));
    if (index == previousIndex) return;
    previousIndex = index;
    Active(index);
    if (ParticleManager* fx = ParticleManager::Instance())
        fx->spawnParticles(ParticleType::MagicEffect, player->transform().position(),
                           Vec3(-90, 0, 0), &player->transform());
}

void CoustumeController::Active(int index) {
    index = std::clamp(index, -1, int(Cloths.size()) - 1);
    for (const Ref<Coustume>& c : Cloths)
        if (c) c->Active(false);
    if (index >= 0)
        if (Coustume* c = Cloths[size_t(index)].get()) c->Active(true);
}

void CoustumeController::CollectFromChild() {
    Cloths.clear();
    for (Coustume* c : gameObject().GetComponentsInChildren<Coustume>(true)) Cloths.push_back(c);
}

}  // namespace sr
