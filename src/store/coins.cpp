// Flying coins.
//
// - A batch waits InitDelay, plays the coin sound once, then spawns one coin
//   every waitInGenerate seconds (game time) under the generator, scattered by
//   randomDifference, each with a 20 ms buzz. The count is read afresh before
//   every coin, so a later Generate with a new count also changes batches that
//   are still running. Batches of one generator may overlap.
// - A coin pops in (0.1 s), waits Delay, flies for 1 / speed seconds along its
//   curve (unclamped: a curve above 1 overshoots), shrinks (0.5 s) while
//   sticking to a world target's screen point, then destroys itself with a
//   10 ms buzz. Deactivating a coin destroys it.
// - World targets are followed on the screen's x and y; the coin keeps its
//   own depth, as interface elements do.

#include "store/coins.h"

#include "engine/camera/camera.h"
#include "engine/ui/rect_transform.h"
#include "feedback/feedback.h"

namespace sr {

SR_COMPONENT(CoinsGenerator);
SR_COMPONENT(MoveCoins);

// ---- CoinsGenerator ---------------------------------------------------------------

void CoinsGenerator::Describe(TypeInfo<CoinsGenerator>& t) {
    t.field("endingPosition", &CoinsGenerator::endingPosition)
        .field("ending2", &CoinsGenerator::ending2)
        .field("coin", &CoinsGenerator::coin)
        .field("InitDelay", &CoinsGenerator::InitDelay)
        .field("randomDifference", &CoinsGenerator::randomDifference)
        .field("waitInGenerate", &CoinsGenerator::waitInGenerate)
        .field("totalNumOfCoins", &CoinsGenerator::totalNumOfCoins);
}

void CoinsGenerator::Generate(Transform* temp, int Coins) {
    if (Coins != -1) totalNumOfCoins = Coins;
    Ref<Transform> target = temp ? Ref<Transform>(temp) : endingPosition;
    StartRoutine(InstentiateCoins(target));
}

Routine CoinsGenerator::InstentiateCoins(Ref<Transform> target) {
    // Whether the batch was given a target at all, apart from whether that
    // target still exists when a coin spawns.
    const bool hasTarget = bool(target);
    co_await WaitForSeconds(InitDelay);
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlayOnShot(SoundType::CoinAddition, 1);
    for (int i = 0; i < totalNumOfCoins; ++i) {
        co_await WaitForSeconds(waitInGenerate);
        if (!coin) continue;
        GameObject& copy = sr::Instantiate(*coin, &transform());
        tempCoins = &copy;
        copy.SetActive(true);
        if (hasTarget)
            if (MoveCoins* move = copy.GetComponent<MoveCoins>()) move->target = target;
        copy.transform().SetLocalPosition({Rand::Range(-randomDifference, randomDifference),
                                           Rand::Range(-randomDifference, randomDifference), 0});
        Vibration::Vibrate(20);
    }
}

static void CheckCoinsGenerator(const CoinsGenerator& g, LoadContext& ctx) {
    PathScope s(ctx, "coin");
    if (!g.coin) ctx.Fail("a coin generator needs a coin template (a template with a MoveCoins)");
    if (!g.coin->GetComponent<MoveCoins>())
        ctx.Fail("the coin template \"" + g.coin->name + "\" has no MoveCoins to fly it");
}
SR_CONTENT_CHECK(CoinsGenerator, CheckCoinsGenerator);

// ---- MoveCoins --------------------------------------------------------------------

void MoveCoins::Describe(TypeInfo<MoveCoins>& t) {
    t.field("speed", &MoveCoins::speed)
        .field("target", &MoveCoins::target)
        .field("IsWordPosition", &MoveCoins::IsWordPosition)
        .field("Delay", &MoveCoins::Delay)
        .field("behavior", &MoveCoins::behavior);
}

static void CheckMoveCoins(const MoveCoins& m, LoadContext& ctx) {
    PathScope s(ctx, "speed");
    // The flight lasts 1 / speed seconds: at 0 or below a coin would hang on
    // the screen for ever.
    if (!(m.speed > 0 && m.speed <= 1000))
        ctx.Fail(
            "speed must be above 0 and at most 1000 (the flight lasts 1 / speed seconds), "
            "got " +
            std::to_string(m.speed));
}
SR_CONTENT_CHECK(MoveCoins, CheckMoveCoins);

void MoveCoins::Start() {
    RT = GetComponent<RectTransform>();
    StartRoutine(WaitingToMove(), "WaitingToMove");
}

void MoveCoins::OnDisable() {
    Destroy(&gameObject());
}

bool MoveCoins::Goal(Vec3& out) const {
    if (!target) return false;
    if (!IsWordPosition) {
        out = target->position();
        return true;
    }
    Camera* cam = Camera::main();
    if (!cam) return false;
    Vec3 screen = cam->WorldToScreenPoint(target->position());
    // A coin on the interface keeps its depth (a layout of its own is not
    // needed for that).
    out = {screen.x, screen.y, RT ? RT->depth() : transform().position().z};
    return true;
}

Routine MoveCoins::WaitingToMove() {
    const Vec3 scale = transform().localScale();
    for (float t = 0; t < 1;) {
        t += Time::deltaTime() * 10;
        transform().SetLocalScale(math::Lerp(Vec3(0), scale, t));
        co_await NextFrame();
    }

    co_await WaitForSeconds(Delay);

    const Vec3 start = transform().position();
    for (float t = 0; t < 1;) {
        t += Time::deltaTime() * speed;
        Vec3 goal;
        if (Goal(goal)) transform().SetPosition(start + (goal - start) * behavior.Evaluate(t));
        co_await NextFrame();
    }

    const Vec3 shrinkFrom = transform().localScale();
    for (float t = 0; t < 1;) {
        t += 2 * Time::deltaTime();
        Vec3 goal;
        if (IsWordPosition && Goal(goal)) transform().SetPosition(goal);
        transform().SetLocalScale(math::Lerp(shrinkFrom, Vec3(0), t));
        co_await NextFrame();
    }

    startMove = true;
    Destroy(&gameObject());
    Vibration::Vibrate(10);
}

}  // namespace sr
