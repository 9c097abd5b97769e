// What the browser build's page and its tests may ask the running game: the
// summary line and where an object stands, on screen too. Read only: nothing
// here changes the game.

#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <string>

#include "app/run_modes.h"
#include "engine/camera/camera.h"
#include "engine/snapshot.h"
#include "engine/transform.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "platform/platform.h"

// {"summary": {...}, "fullScreenAd": bool, "screen": [width, height] (the pixels the game lays
// out and draws for), "object": {"active", "position",
// "screen", "rect", "components", "children"} or null}. "fullScreenAd": an
// interstitial or a video is over the game (a finger's tap goes to it). The screen point is in
// canvas pixels from the top-left corner, as a finger touches it: a widget's centre, or where the
// main camera sees an object; "rect" a widget's [left, top, right, bottom], in the same pixels;
// "components" as --snapshot writes them; "children" are its active
// children, {"name", "position"}.
extern "C" EMSCRIPTEN_KEEPALIVE const char* stackrun_query(const char* path) {
    static std::string out;
    sr::World* world = sr::World::CurrentOrNull();
    if (!world) return "{}";
    nlohmann::json j;
    j["summary"] = sr::app::Summary(*world);
    j["fullScreenAd"] = sr::Platform::Get().fullScreenAdShowing();
    j["screen"] = {world->screenWidth(), world->screenHeight()};
    j["object"] = nullptr;
    if (sr::GameObject* g = path && *path ? world->FindPath(path) : nullptr) {
        const sr::Vec3 p = g->transform().position();
        nlohmann::json o = {{"active", g->activeInHierarchy()}, {"position", {p.x, p.y, p.z}}};
        const float height = float(world->screenHeight());
        if (auto* rt = g->GetComponent<sr::RectTransform>()) {
            const sr::Rect r = rt->screenRect();
            const sr::Vec2 c = r.center();
            o["screen"] = {c.x, height - c.y};
            o["rect"] = {r.min.x, height - r.max.y, r.max.x, height - r.min.y};
        } else if (sr::Camera* camera = sr::Camera::main()) {
            const sr::Vec3 s = camera->WorldToScreenPoint(p);
            o["screen"] = {s.x, height - s.y};
        }
        o["components"] = sr::ComponentsJson(*g);
        nlohmann::json children = nlohmann::json::array();
        for (const auto& child : g->children()) {
            if (!child->activeInHierarchy()) continue;
            const sr::Vec3 c = child->transform().position();
            children.push_back({{"name", child->name}, {"position", {c.x, c.y, c.z}}});
        }
        o["children"] = children;
        j["object"] = o;
    }
    out = j.dump();
    return out.c_str();
}

#endif
