#pragma once
// The real game scene, loaded the way the game loads it (build index 0), with
// a finger to steer and tap buttons, and the analytics the level reports.

#include <string>
#include <utility>
#include <vector>

#include "cash/cash_controller.h"
#include "engine/input/input_service.h"
#include "engine/ui/rect_transform.h"
#include "game/game_manager.h"
#include "platform/platform.h"
#include "runner/player_movement.h"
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
    void Down(float fx, float fy = 0.3f) { input().PointerDown(Px(fx), Py(fy)); }
    void MoveTo(float fx, float fy = 0.3f) { input().PointerMove(Px(fx), Py(fy)); }
    void Up() { input().PointerUp(finger_.x, finger_.y); }
    // Puts a finger down on the touch field and lifts it on the next frame.
    void Tap(float fx = 0.5f, float fy = 0.3f) {
        Down(fx, fy);
        Step();
        Up();
        Step();
    }
    // Taps the middle of a button.
    void Press(const std::string& path) {
        Vec2 c = Find(path).GetComponent<RectTransform>()->screenRect().center();
        input().PointerDown(c.x, c.y);
        Step();
        input().PointerUp(c.x, c.y);
        Step();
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
    InputService& input() { return world().Service<InputService>(); }
    float Px(float fx) { return finger_.x = fx * float(world().screenWidth()); }
    float Py(float fy) { return finger_.y = fy * float(world().screenHeight()); }
    Vec2 finger_{0, 0};
};

}  // namespace sr::test
