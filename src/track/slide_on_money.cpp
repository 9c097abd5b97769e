// The stairs ending.
//
// - The payout (PayoutCarried, which the level flow keeps) is the cash carried across the
//   finish, before the ride's clamp to what the stack can show.
// - While riding, the frame tick follows the steps with a downward ray; the
//   routine, resumed later in the frame, has the last word on placement.
// - The drain takes max(initCash div 5, 30) / 100 seconds; obstacles lower
//   `tempCash`, which lowers the remaining cash at once.

#include "track/slide_on_money.h"

#include <algorithm>
#include <cmath>

#include "cash/cash_controller.h"
#include "engine/anim/animator.h"
#include "engine/camera/camera.h"
#include "engine/camera/camera_rig.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "feedback/feedback.h"
#include "game/data/game_events.h"
#include "runner/player_movement.h"

namespace sr {

SR_COMPONENT(SlideOnMoney);

void SlideOnMoney::Describe(TypeInfo<SlideOnMoney>& t) {
    t.field("Cash_BC", &SlideOnMoney::Cash_BC)
        .field("canWork", &SlideOnMoney::canWork)
        .field("layer", &SlideOnMoney::layer)
        .field("Boy", &SlideOnMoney::Boy)
        .field("door", &SlideOnMoney::door)
        .field("KissPos", &SlideOnMoney::KissPos)
        .field("RotaitonCam", &SlideOnMoney::RotaitonCam)
        .field("multiplyer", &SlideOnMoney::multiplyer)
        .method("StartSliding", &SlideOnMoney::StartSliding);
}

void SlideOnMoney::Start() {
    if (RotaitonCam) RotaitonCam->SetActive(false);
}

namespace {
const WorldLocal<Ref<SlideOnMoney>> g_levelSlide;
}  // namespace

SlideOnMoney* SlideOnMoney::LevelSlide() {
    return g_levelSlide.get();
}

void SlideOnMoney::SetLevelSlide(SlideOnMoney* slide) {
    g_levelSlide = slide;
}

void SlideOnMoney::StartSliding() {
    StartRoutine(redusingMoney());
}

void SlideOnMoney::Update() {
    if (!canWork) return;
    PlayerMovement* runner = PlayerMovement::LevelRunner();
    if (!runner || !CC) return;
    if (Cash_BC) {
        float y = CC->BottomPosition + 2 - CC->transform().position().y;
        Cash_BC->SetCenter(Vec3(0, y, 0));
    }
    Transform& player = runner->transform();
    RaycastHit hit;
    Vec3 origin = player.position() + Vec3(0, 1, 0);
    bool found =
        Physics::Raycast(origin, Vec3(0, -1, 0), kInfinity, layer, hit, QueryTriggers::Ignore);
    // A step higher than the character's feet contains the ray's start: look
    // from above it instead.
    if (!found)
        found = Physics::Raycast(player.position() + Vec3(0, 50, 0), Vec3(0, -1, 0), kInfinity,
                                 layer, hit, QueryTriggers::Ignore);
    if (found) {
        offset = math::Lerp(offset, hit.point.y, Time::deltaTime() / multiplyer);
        // The stack under the character holds it on the step, never in it.
        offset = std::max(offset, hit.point.y);
        Vec3 p = player.position();
        player.SetPosition({p.x, offset, p.z});
        if (hit.collider) lastHitcollider = hit.collider->gameObject().name;
    }
}

int SlideOnMoney::RideCash(int carried, int ratio, int maxCashLimit) {
    return int(std::clamp<int64_t>(carried, 0, int64_t(ratio) * maxCashLimit));
}

float SlideOnMoney::DrainSeconds(int initCash) {
    return float(std::max(initCash / 5, 30)) / 100;
}

Routine SlideOnMoney::redusingMoney() {
    if (!PlayerMovement::LevelHandStack()) co_return;
    Ref<PlayerMovement> player = PlayerMovement::LevelRunner();
    float t = 0;
    multiplyer = 10;
    CC = PlayerMovement::LevelHandStack();
    GameEvents::Publish(PayoutCarried{CC->totalCash, false});

    // Set-up: the stack stays where it is while the character climbs onto it.
    CC->transform().SetParent(nullptr, true);
    CC->speed = 100;
    Cash_BC = CC->GetComponent<BoxCollider>();
    CC->totalCash = RideCash(CC->totalCash, CC->Ratio, CC->MaxCashLimit);
    // Emptied from the bottom, the stack stands as one column to climb on
    // (a brick of a big amount gathers back into it).
    CC->RemoveFromBottom = true;
    if (player->FinishCamera) player->FinishCamera->SetActive(true);
    int perLayer = std::max(1, CC->rows * CC->col);
    offset = CC->HeightPerCash * float(CC->TotalCashObjOnHand / perLayer);
    Vec3 stackPos = CC->transform().position();
    Vec3 climbTarget(stackPos.x, offset, stackPos.z);
    Vec3 p0 = player->transform().position();
    Quat r0 = player->transform().rotation();
    player->TempStop = true;

    // Climb.
    while (t < 1) {
        t += 2 * Time::deltaTime();
        player->transform().SetPosition(math::Lerp(p0, climbTarget, t));
        player->transform().SetRotation(math::Slerp(r0, math::Euler(0, 0, 1), t));
        co_await NextFrame();
        if (!player || !CC) co_return;
    }

    // Ride.
    CC->transform().SetParent(&player->transform(), true);
    canWork = true;
    player->TempStop = false;
    if (player->anim) player->anim->SetTrigger("Slide");
    t = 0;
    const int initCash = CC->totalCash;
    tempCash = initCash;
    if (door) door->Play("open");

    // Drain.
    const float span = DrainSeconds(initCash);
    while (t < 1 && CC->totalCash > 0) {
        t += Time::deltaTime() / span;
        CC->totalCash = int(std::ceil(math::Lerp(float(tempCash), 0.0f, t)));
        Vibration::Vibrate(5);
        co_await NextFrame();
        if (!player || !CC) co_return;
    }

    // Stop.
    rideEnded = true;
    multiplyer = 0.2f;
    player->CanMoveForword = false;
    player->TempStop = true;
    // Held where it stopped: the last run velocity must not carry it off the
    // steps, nor gravity pull it through them.
    if (player->rigidbody) {
        player->rigidbody->velocity = Vec3(0);
        player->rigidbody->isKinematic = true;
    }
    const bool top = lastHitcollider == "9";
    t = 0;

    if (top) {
        p0 = player->transform().position();
        r0 = player->transform().rotation();
        if (player->rigidbody) player->rigidbody->isKinematic = true;
        while (t <= 1) {
            t += 2 * Time::deltaTime();
            if (KissPos) {
                player->transform().SetPosition(math::Lerp(p0, KissPos->position(), t));
                player->transform().SetRotation(math::Nlerp(r0, KissPos->rotation(), t));
            }
            co_await NextFrame();
            if (!player) co_return;
        }
        if (player->anim) player->anim->SetTrigger("Kiss");
        SoundManager::Play(SoundType::Kiss);
        if (Boy) {
            Boy->SetTrigger("Kiss");
            if (ParticleManager* pm = ParticleManager::Instance())
                pm->spawnParticles(ParticleType::heart,
                                   Boy->transform().position() + Vec3(0, 1.8f, 0), Vec3(0),
                                   &transform());
        }
        if (RotaitonCam) RotaitonCam->SetActive(true);
        co_await WaitForSeconds(5);
    } else {
        r0 = player->transform().rotation();
        CameraRig* rig = nullptr;
        Camera* cam = nullptr;
        if (player->FinishCamera) {
            player->FinishCamera->transform().SetParent(nullptr, true);
            rig = player->FinishCamera->GetComponentInChildren<CameraRig>();
            cam = player->FinishCamera->GetComponentInChildren<Camera>();
        }
        while (t < 1) {
            t += 2 * Time::deltaTime();
            player->transform().SetRotation(math::Slerp(r0, math::Euler(0, 180, 0), t));
            float fov = math::Lerp(65.0f, 50.0f, t);
            if (rig)
                rig->fieldOfView = fov;
            else if (cam)
                cam->fieldOfView = fov;
            co_await NextFrame();
            if (!player) co_return;
        }
        if (player->anim) player->anim->SetTrigger("Dance");
        co_await WaitForSeconds(3);
    }
    GameEvents::Publish(EndingOver{});
}

}  // namespace sr
