#pragma once
// A stretch marker on the track: the runner entering its trigger volume runs
// the calls wired in content (the path narrowing and widening again, a walk
// over a gap along points).

#include "engine/engine.h"

namespace sr {

class TrackTrigger : public Behaviour {
public:
    // Calls in content, e.g. {"target": {"tag": "Player", "component":
    // "PlayerMovement"}, "method": "ChangePathArea", "args": [false, -1, 1]}.
    Event OnPlayerEnter;
    bool Once = true;  // false: every entry runs the calls again
    static void Describe(TypeInfo<TrackTrigger>& t);

protected:
    void OnTriggerEnter(Collider& other) override;

private:
    bool fired_ = false;
};

}  // namespace sr
