#pragma once
// The staircase of the stairs ending.

#include <string>
#include <vector>

#include "engine/engine.h"

namespace sr {

class Text;

struct stairsData {
    Ref<GameObject> obj;
    Color _color;
    Ref<Text> txt;
    float InitHeight = 0;
    static void Describe(TypeInfo<stairsData>& t);
};

// Steps coloured along a gradient and labelled "X 1", "X 1.1", ...; the step
// named "9" is the top. The authoring operations run while levels are built
// (`stackrun tool stairs`); Fold lowers the steps above a height in play.
class Stairs : public Behaviour {
public:
    std::vector<stairsData> Data;
    std::vector<Ref<Transform>> all;
    Gradient col;

    void AssignValues();
    void Apply();
    void Copy();
    void multiplaytxt();
    void Fold(float height);
    Routine FoldStairs(float height);
    // The label text of step `index` (0-based): "X " then 1 + 0.1 per step.
    static std::string MultiplierLabel(int index);
    static void Describe(TypeInfo<Stairs>& t);
};

}  // namespace sr
