#pragma once
// The idle-store ending's manager. For now the store holds its fields and its
// not-working state; the store itself comes with the store's own work.

#include <vector>

#include "engine/engine.h"

namespace sr {

class CustomerManager;
class CashCounter;
class Stall;
class TryRoom;
class CoinsGenerator;
class ParticleSystem;

class IdleGameManager : public Behaviour {
public:
    Ref<CustomerManager> Customer_Manager;
    Ref<GameObject> TopCamera;
    Vec3 offset{0, 0, 0};
    bool CanWork = false;
    Ref<CashCounter> _CashCounter;
    std::vector<Ref<Stall>> AllStals;
    std::vector<Ref<TryRoom>> AllTryRooms;
    Ref<Transform> IdleGameStartPosition;
    Ref<GameObject> OuterWall;
    Ref<CoinsGenerator> CashOnCanvas;
    Ref<CoinsGenerator> UseCashOnCanvas;
    Ref<ParticleSystem> Conffiti;
    Ref<TryRoom> TTR;

    static IdleGameManager* Instance();
    // Camera follow off, outer wall hidden.
    void Reset();
    void StartIdleGame();
    void StopCustomers();

    static void Describe(TypeInfo<IdleGameManager>& t);

protected:
    void LateUpdate() override;
};

}  // namespace sr
