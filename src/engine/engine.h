#pragma once
// Everything game code needs from the engine core.

#include "engine/assert.h"
#include "engine/clock.h"
#include "engine/component.h"
#include "engine/content.h"
#include "engine/curve.h"
#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/random.h"
#include "engine/routine.h"
#include "engine/settings.h"
#include "engine/transform.h"
#include "engine/types.h"
#include "engine/world.h"
