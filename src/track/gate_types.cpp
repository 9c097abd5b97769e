// Every kind of gate on the track, in the order a level resets them and sets
// them up (gambling walls first). A new kind of gate is added here once.

#include "game/data/gate_types.h"

#include "track/gambling_wall.h"
#include "track/math_wall.h"

namespace sr {

namespace {
[[maybe_unused]] const bool kRegistered =
    GateTypes::Register(GateTypes::Of<GamblingWall>("GamblingWall")) &&
    GateTypes::Register(GateTypes::Of<MathWall>("MathWall"));
}  // namespace

}  // namespace sr
