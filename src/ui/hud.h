#pragma once
// The heads-up display: rolling coin/score counters, the level label and
// sliding interface elements (floating amount labels: feedback/cash_anim.h).

#include <string>

#include "engine/engine.h"

namespace sr {

class Text;

class UIUpdate : public Behaviour {
public:
    enum class textEnum : int { coins = 0, Score = 1 };
    textEnum TextType = textEnum::coins;
    Ref<Text> Text_;  // content field "Text"
    // The value the counters last settled on: one for every counter of the
    // process, 0 at start, kept across scene loads.
    static inline WorldLocal<int> oldvalue{0};
    static inline WorldLocal<int> oldScore{0};
    float Delay = 0;
    float Speed = 1;
    float d = 0;
    bool SetOnInit = false;
    float t = 0;

    void coinUpdate(int value);
    void ValueUpdate(int _NewValue);
    static void Describe(TypeInfo<UIUpdate>& t);

protected:
    void OnEnable() override;
    void Update() override;
};
SR_ENUM_NAMES(UIUpdate::textEnum, "coins", "Score");

class LevelId_Text : public Behaviour {
public:
    int offset = 0;
    std::string PreString;
    Ref<Text> txt;
    static void Describe(TypeInfo<LevelId_Text>& t);

protected:
    void OnEnable() override;
};

class MoveUi : public Behaviour {
public:
    Ref<Transform> TargetPostion;
    float delay = 0;
    Vec3 initPos{0, 0, 0};
    AnimationCurve curve;
    bool flag = false;
    Routine Move();
    static void Describe(TypeInfo<MoveUi>& t);

protected:
    void OnEnable() override;
};

}  // namespace sr
