#pragma once
// Floating amount labels ("$120" over the runner's hand, "+$25" over the
// counter): a copy of a label template on the canvas that follows a world
// point for 1.5 s of frame time, then goes.

#include <string>

#include "engine/engine.h"

namespace sr {

class Text;

class CashAmount : public Behaviour {
public:
    Ref<Text> txt;
    static void Describe(TypeInfo<CashAmount>& t);
};

class CashAnim : public Behaviour {
public:
    Ref<GameObject> PrefebObj;  // a CashAmount template
    static inline WorldLocal<Ref<CashAnim>> instance;
    static CashAnim* Instance();
    void Generate(Ref<Transform> pos, std::string txt);
    Routine Instantiate(Ref<Transform> pos, std::string txt);
    static void Describe(TypeInfo<CashAnim>& t);
};

}  // namespace sr
