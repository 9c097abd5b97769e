// Text labels (see text.h).

#include "engine/ui/text.h"

namespace sr {

// Registers the label as a component and names the fields that content can set; laying out and
// drawing happen elsewhere.
SR_COMPONENT(Text);

void Text::Describe(TypeInfo<Text>& t) {
    t.field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("color", &Text::color)
        .field("alignment", &Text::alignment)
        .field("outline", &Text::outline)
        .field("outlineColor", &Text::outlineColor)
        .field("bold", &Text::bold);
}

}  // namespace sr
