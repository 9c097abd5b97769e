#pragma once
// A world with its platform for the start-up scene and the menu's panels:
// presses buttons and taps elements as a player would.

#include <fstream>
#include <string>
#include <string_view>

#include "engine/input/input_script.h"
#include "engine/ui/ui.h"
#include "platform/platform.h"
#include "support/finger.h"
#include "support/world_fixture.h"

namespace sr::test {

class StartupTest : public WorldTest {
protected:
    Platform& platform() { return Platform::Get(); }
    void Configure(std::string_view json) { platform().Configure(json, "test settings"); }

    // The start-up scene first, then a stand-in for the game scene.
    void Launch() {
        const auto next = dataDir() / "next_scene.json";
        std::ofstream(next) << R"({"objects": [{"name": "NextSceneMarker"}]})";
        world().SetBuildList({"scenes/startup.json", next.string()});
        world().LoadSceneFile("scenes/startup.json", 0);
    }

    // Plays one input event now and runs the frames that deliver it.
    void Play(const std::string& eventJson) {
        world().Service<ScriptPlayer>().Play(
            InputScript::Parse("[" + eventJson + "]", "test input"));
        Step(2);
    }
    // Taps the button at the path (nothing happens if it is hidden or not interactable).
    void Press(const std::string& path) {
        Finger(world()).PressAt(path);
        Step(2);
    }
    // Taps the middle of an element, such as an input field.
    void TapOn(const std::string& path) { Finger(world()).Press(path); }
    void Type(const std::string& text) {
        nlohmann::json e = {{"at", 0}, {"type", text}};
        Play(e.dump());
    }

    bool Active(const std::string& path) { return Find(path).activeInHierarchy(); }
};

}  // namespace sr::test
