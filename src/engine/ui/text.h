#pragma once
// Text labels of the interface.
//
// - `text` is what the label shows (tests read it); the window lays it out in
//   the object's rect with `fontSize` in canvas units and `alignment`.
// - A label draws in hierarchy order with the other graphics of its canvas.

#include <string>

#include "engine/types.h"

namespace sr {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
SR_ENUM_NAMES(TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
              "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight");

class Text final : public Behaviour {
public:
    int frameHooks() const override { return 0; }  // driven by its service
    std::string text;
    float fontSize = 36;  // canvas units
    Color color{0, 0, 0, 1};
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool outline = false;  // a dark outline around the glyphs
    Color outlineColor{0, 0, 0, 1};
    bool bold = false;

    static void Describe(TypeInfo<Text>& t);
};

}  // namespace sr
