#pragma once
// A small interface for input tests, on a 1080 x 1920 screen:
//
//   Canvas
//     Field     the full-screen touch field (hint: Hint)
//     Hint      "drag to steer"
//     Menu
//       PlayBtn 400 x 200 centred at (540, 560); onClick counts on Counter
//       Cover   an image over the top half (raycastTarget off)
//     Stick     400 x 400 joystick centred at (540, 500), handle Stick/Handle
//   Counter     counts clicks and field changes by name
//
// Scripts are played with Play(json); positions are screen fractions.

#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "engine/input/input_script.h"
#include "engine/ui/ui.h"
#include "support/world_fixture.h"

namespace sr::test {

class Counter : public Behaviour {
public:
    int clicks = 0;
    int changes = 0;
    void Click() { ++clicks; }
    void Changed() { ++changes; }
    static void Describe(TypeInfo<Counter>& t) {
        t.method("Click", &Counter::Click).method("Changed", &Counter::Changed);
    }
};

inline const char* kInputScene = R"({"objects": [
  {"name": "Canvas", "components": [
     {"type": "Canvas", "referenceResolution": [1080, 1920]}, {"type": "RectTransform"}],
   "children": [
     {"name": "Field", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "TouchField", "hint": "Canvas/Hint"}]},
     {"name": "Hint", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "drag to steer"}]},
     {"name": "Menu", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
      "children": [
        {"name": "PlayBtn", "components": [
           {"type": "RectTransform", "anchoredPosition": [0, -400], "sizeDelta": [400, 200]},
           {"type": "Image"},
           {"type": "Button", "onClick": [{"target": "Counter:Counter", "method": "Click"}]}]},
        {"name": "Cover", "components": [
           {"type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
           {"type": "Image"}]}]},
     {"name": "Review", "components": [
        {"type": "RectTransform", "anchoredPosition": [0, 400], "sizeDelta": [800, 200]},
        {"type": "InputField", "characterLimit": 10,
         "onValueChanged": [{"target": "Counter:Counter", "method": "Changed"}]}]},
     {"name": "Stick", "active": false, "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
         "anchoredPosition": [0, 500], "sizeDelta": [400, 400]},
        {"type": "Joystick", "handle": "Canvas/Stick/Handle:RectTransform"}],
      "children": [{"name": "Handle", "components": [
        {"type": "RectTransform", "sizeDelta": [100, 100]}]}]}]},
  {"name": "Counter", "components": [{"type": "Counter"}]}]})";

class InputTest : public WorldTest {
protected:
    InputTest() { LoadSceneJson(kInputScene); }

    void Play(const std::string& json) {
        world().Service<ScriptPlayer>().Play(InputScript::Parse(json, "test.json"));
    }
    InputService& input() { return world().Service<InputService>(); }
    Counter& counter() { return *Find("Counter").GetComponent<Counter>(); }
    TouchField& field() { return *Find("Canvas/Field").GetComponent<TouchField>(); }
    Button& play() { return *Find("Canvas/Menu/PlayBtn").GetComponent<Button>(); }
};

}  // namespace sr::test
