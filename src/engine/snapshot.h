#pragma once
// A snapshot of the world as JSON, for tests and designers (--snapshot).
//
//   {"frame": 1200, "time": 20.0, "screen": [1080, 1920], "scene": "scenes/game.json",
//    "objects": [{"path": "Canvas/HUD/Level", "active": true, "activeSelf": true,
//                 "position": [0, 0, 0],
//                 "components": [{"type": "Text", "text": "LEVEL 01", ...}]}, ...],
//    "texts": [{"path": "Canvas/HUD/Level", "text": "LEVEL 01", "active": true,
//               "rect": [x0, y0, x1, y1]}, ...],
//    "sounds": [{"source": "SoundManager/Music", "clip": "bg_music", "volume": 0.5,
//                "loop": true}, ...]}
//
// - Objects in hierarchy order, scene roots in the world's order; every
//   component with its designer fields as a content file writes them
//   (references as paths).
// - A text's rect is in screen pixels from the bottom left: its element's
//   rect for interface labels, the point the main camera sees it at for
//   labels in the world ("world": true; absent when no camera sees it).
// - Sounds: what can be heard now, source by source in the order they were
//   enabled: each source's clip while it plays, then its one-shots still
//   running; the volume as heard (0 while the source is muted).

#include <nlohmann/json.hpp>

namespace sr {

class GameObject;
class World;

nlohmann::json WorldSnapshot(World& world);
// One object's components as the snapshot writes them.
nlohmann::json ComponentsJson(GameObject& g);

}  // namespace sr
