#pragma once
// What happened in the game, told to the floors above. A component reports
// what it did as a typed event; the level flow, the screens and the store
// subscribe, so the component never names them.
//
// - Publish calls the handlers at once, in the order they subscribed.
// - A subscription belongs to a component and ends with it: the handler of
//   a destroyed owner is skipped and dropped (a reloaded scene's new level
//   flow never hears an event twice).
// - Each world has its own subscriptions (the list is a world service).
// - An event nobody listens to is fine: a gate in a test scene without a
//   level flow reports into the void.

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"

namespace sr {

class CashController;

// ---- the events ---------------------------------------------------------------

// A cash stack's amount went to 0 or below (a gate or a pickup took it all).
struct CashEmptied {
    CashController* stack = nullptr;
};
// A bet on a gambling wall left the runner with nothing.
struct BetLost {};
// The runner is not steered from here on (a bet, a loss, the ending).
struct SteeringOver {};
// The runner crossed the finish gate: the ending starts.
struct FinishCrossed {};
// The runner's finish dance began (the ending's camera takes over).
struct FinishDanceStarted {};
// The ending is over and the level is complete (the dance or the ride ended).
struct EndingOver {};
// The runner's fail sequence is over: the level is lost.
struct FailSequenceOver {};
// The cash carried into the ending: the level's payout. `banked` when the
// ending (the store) already put it in the coins, so the complete screen
// pays only what comes on top.
struct PayoutCarried {
    int amount = 0;
    bool banked = false;
};
// The walk into the store is over: the store's screen takes over.
struct StoreWalkInOver {};
// A bet's banner over the close-up: the stakes on each side while the
// outcome plays, then what the bet paid or cost. Each replaces the one before
// and shows for `seconds`.
struct BetSettled {
    std::string banner;
    Color color;
    float seconds = 2;
};

// ---- the list ---------------------------------------------------------------------

class GameEvents : public WorldService {
public:
    // Calls `fn` for every event of type E from now until `owner` is destroyed.
    template <class E>
    static void Subscribe(Component& owner, std::function<void(const E&)> fn) {
        World::Current().Service<GameEvents>().List<E>().push_back({&owner, std::move(fn)});
    }

    // Tells every live subscriber of E, in subscription order; returns how
    // many heard it.
    template <class E>
    static size_t Publish(const E& event) {
        World* world = World::CurrentOrNull();
        GameEvents* events = world ? world->FindService<GameEvents>() : nullptr;
        if (!events) return 0;
        auto& list = events->List<E>();
        bool dead = false;
        size_t heard = 0;
        // By index: a handler may subscribe another one, which hears the next event.
        for (size_t i = 0, n = list.size(); i < n; ++i) {
            if (!list[i].owner) {
                dead = true;
                continue;
            }
            std::function<void(const E&)> fn = list[i].fn;
            fn(event);
            ++heard;
        }
        if (dead) std::erase_if(events->List<E>(), [](const Handler<E>& h) { return !h.owner; });
        return heard;
    }

private:
    template <class E>
    struct Handler {
        Ref<Component> owner;
        std::function<void(const E&)> fn;
    };
    template <class E>
    std::vector<Handler<E>>& List() {
        std::shared_ptr<void>& slot = lists_[typeid(E)];
        if (!slot) slot = std::make_shared<std::vector<Handler<E>>>();
        return *static_cast<std::vector<Handler<E>>*>(slot.get());
    }
    std::unordered_map<std::type_index, std::shared_ptr<void>> lists_;
};

}  // namespace sr
