#pragma once
// The player's finger in tests: touches in fractions of the screen from the
// bottom left, taps on buttons by their path, drags that steer, and presses
// scheduled through an input script for flows that must press at a moment.
//
//     Finger finger(world());
//     finger.Tap();                              // starts the run
//     finger.Drag(0.5f, 0.8f, 0.5f);             // steer right for half a second
//     finger.Press("Canvas/LevelComplete/RewardBar/NormalBtn");

#include <string>

#include "engine/engine.h"

namespace sr::test {

class Finger {
public:
    explicit Finger(World& world) : world_(world) {}

    void Down(float fx, float fy = 0.3f);
    void MoveTo(float fx, float fy = 0.3f);
    void Up();
    // A finger down on the touch field, lifted on the next frame.
    void Tap(float fx = 0.5f, float fy = 0.3f);
    // Down at `fromX`, moved evenly to `toX` over `seconds` of frames, then up.
    void Drag(float fromX, float toX, float seconds, float fy = 0.3f);
    // Taps the middle of an element (a button, an input field) as a player
    // would: down, a frame, up, a frame. A hidden element gets nothing.
    void Press(const std::string& path);
    // Schedules a press of the button at the path `at` seconds from now
    // through an input script; the caller runs the frames.
    void PressAt(const std::string& path, float at = 0);

private:
    World& world_;
    Vec2 at_{0, 0};
};

}  // namespace sr::test
