// The track's stretch markers.
//
// - Only the body tagged "Player" sets one off; a failed run sets off
//   nothing (the runner stands still until a revive).
// - The volume must be a trigger collider on the marker's own object: a
//   solid one would stop the runner instead.

#include "track/track_trigger.h"

#include "engine/physics/collider.h"
#include "runner/player_movement.h"

namespace sr {

SR_COMPONENT(TrackTrigger);

void TrackTrigger::Describe(TypeInfo<TrackTrigger>& t) {
    t.field("OnPlayerEnter", &TrackTrigger::OnPlayerEnter).field("Once", &TrackTrigger::Once);
}

void TrackTrigger::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("Player") || PlayerMovement::RunFailed()) return;
    if (Once && fired_) return;
    fired_ = true;
    OnPlayerEnter.Invoke();
}

namespace {
void CheckTrackTrigger(const TrackTrigger& t, LoadContext& ctx) {
    const Collider* c = t.GetComponent<Collider>();
    if (!c || !c->isTrigger())
        ctx.Fail("a TrackTrigger needs a trigger collider (\"isTrigger\": true) on its object");
}
}  // namespace
SR_CONTENT_CHECK(TrackTrigger, CheckTrackTrigger);

}  // namespace sr
