#pragma once
// The values a method called by name takes: from code (Invoke, SendMessage)
// and from events in content, where each argument is checked against the
// method's parameter types when the file loads.

#include <string>
#include <variant>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace sr {

class Transform;

// A list of transforms passed to a method called by name (points to walk
// along, say).
using TransformList = std::vector<Ref<Transform>>;

// A value passed to a method called by name.
using MethodArg = std::variant<std::monostate, int, float, bool, std::string, Vec3, TransformList>;

// The type of one parameter of a method called by name.
enum class ParamType { Int, Float, Bool, String, Vec3, Transforms };
// How content writes a value of the type ("a number", "a point [x, y, z]", ...).
const char* ParamTypeText(ParamType t);

}  // namespace sr
