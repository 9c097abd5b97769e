#pragma once
// The real game scene, loaded the way the game loads it (build index 0), with
// a finger to steer and tap buttons, and the analytics the level reports.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cash/cash_controller.h"
#include "engine/input/input_service.h"
#include "engine/ui/rect_transform.h"
#include "game/flow/game_manager.h"
#include "platform/platform.h"
#include "runner/player_movement.h"
#include "support/finger.h"
#include "support/world_fixture.h"

namespace sr::test {

class GameSceneTest : public WorldTest {
protected:
    // Loads the game scene as the build's scene 0 and runs one frame.
    void Play() {
        world().SetBuildList({"scenes/game.json"});
        world().LoadScene(0);
        Step();
    }
    GameManager& hub() { return *GameManager::Instance(); }
    PlayerMovement& player() { return *hub().Player; }
    CashController& hand() { return *player()._CashController; }
    bool Active(const std::string& path) { return Find(path).activeInHierarchy(); }

    // The finger, in fractions of the screen from the bottom left.
    void Down(float fx, float fy = 0.3f) { finger().Down(fx, fy); }
    void MoveTo(float fx, float fy = 0.3f) { finger().MoveTo(fx, fy); }
    void Up() { finger().Up(); }
    // Puts a finger down on the touch field and lifts it on the next frame.
    void Tap(float fx = 0.5f, float fy = 0.3f) { finger().Tap(fx, fy); }
    // Taps the middle of a button.
    void Press(const std::string& path) { finger().Press(path); }
    Finger& finger() {
        if (!finger_ || fingerWorld_ != &world()) {  // a restart makes a new world
            finger_ = std::make_unique<Finger>(world());
            fingerWorld_ = &world();
        }
        return *finger_;
    }

    // What reached the two analytics SDKs.
    EventLog& events() { return Platform::Get().events(); }
    std::vector<nlohmann::json> GameDataEvents() {
        std::vector<nlohmann::json> out;
        for (auto* e : events().Find("mobileanalytics", "event"))
            if ((*e)["name"] == "Game Data") out.push_back((*e)["params"]);
        return out;
    }
    std::vector<std::string> DesignEvents() {
        std::vector<std::string> out;
        for (auto* e : events().Find("gameanalytics", "design"))
            out.push_back((*e)["eventId"].get<std::string>());
        return out;
    }
    std::vector<std::pair<std::string, std::string>> Progressions() {
        std::vector<std::pair<std::string, std::string>> out;
        for (auto* e : events().Find("gameanalytics", "progression"))
            out.emplace_back((*e)["status"].get<std::string>(),
                             (*e)["progression"].get<std::string>());
        return out;
    }

private:
    std::unique_ptr<Finger> finger_;
    World* fingerWorld_ = nullptr;
};

}  // namespace sr::test
