#pragma once
// Small interface pieces: a button animation with a delayed follow-up, a
// late-shown child, a shuffle bag of indices, and two placeholders.

#include <string>
#include <vector>

#include "engine/engine.h"

namespace sr {

class Button;

class AnimationControll : public Behaviour {
public:
    enum class animTypes : int { Close = 0, Pressed = 1 };
    Ref<Button> btn;
    animTypes Anim = animTypes::Close;
    float delay = 0.3f;
    Event OnDelayClick;

    void OnClick();
    void CloseOnly();
    void Delay();
    static void Describe(TypeInfo<AnimationControll>& t);

protected:
    void Start() override;
    void OnDisable() override;
};
SR_ENUM_NAMES(AnimationControll::animTypes, "Close", "Pressed");

class EnableLater : public Behaviour {
public:
    Ref<GameObject> obj;
    float time = 0;
    void delay();
    void action();
    static void Describe(TypeInfo<EnableLater>& t);

protected:
    void OnEnable() override;
};

// A shuffle bag: each index comes out once per cycle of `initlength` draws.
class SequenceRandom {
public:
    int initlength = 0;
    std::vector<int> Rand;

    void InitilizeRandom(int length);
    // -1 when there is nothing to draw (a bag of length 0).
    int getSequenceRandom();
    void AddIndex(bool reset, int index);
};

class ToastExample : public Behaviour {
public:
    void Toast() {}
    static void Describe(TypeInfo<ToastExample>& t) { t.method("Toast", &ToastExample::Toast); }
};

// Editor-menu data: it plays no part at run time.
struct CustomMenusInput {
    std::string ScenePath1 = "scenes/startup.json";
    std::string ScenePath2 = "scenes/game.json";
    std::string ScenePath3 = "scenes/menu.json";
    std::string TemplateFolder = "templates";
    static void Describe(TypeInfo<CustomMenusInput>& t) {
        t.field("ScenePath1", &CustomMenusInput::ScenePath1)
            .field("ScenePath2", &CustomMenusInput::ScenePath2)
            .field("ScenePath3", &CustomMenusInput::ScenePath3)
            .field("TemplateFolder", &CustomMenusInput::TemplateFolder);
    }
};

class CustomMenuDatabase : public Behaviour {
public:
    CustomMenusInput _inputValues;
    static void Describe(TypeInfo<CustomMenuDatabase>& t) {
        t.field("_inputValues", &CustomMenuDatabase::_inputValues);
    }
};

}  // namespace sr
