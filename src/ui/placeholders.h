#pragma once
// Components the content carries that do nothing at run time: a toast
// button's stand-in and the editor menu's data.

#include <string>

#include "engine/engine.h"

namespace sr {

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
