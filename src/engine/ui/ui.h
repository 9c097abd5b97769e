#pragma once
// Everything the game needs of the interface and of touch input.

#include "engine/input/input_service.h"
#include "engine/input/joystick.h"
#include "engine/input/touch_field.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/sprite_renderer.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_service.h"
