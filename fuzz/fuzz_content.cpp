// Fuzzes the content loader: a scene or template file (built, its references
// resolved, its content checks run), the same input as the placement of an
// instance of one of the game's templates (its overrides under "set", and the
// children and components an instance may not have), and an animation
// controller.

#include <fstream>
#include <iterator>

#include "engine/anim/animator_controller.h"
#include "engine/engine.h"
#include "engine/json_util.h"
#include "fuzz_support.h"

namespace {

// Templates whose instances the levels place, with overrides of their own.
const char* const kTemplates[] = {
    "templates/track/cash_drop.json",         "templates/cash/cash_pile.json",
    "templates/track/math_wall.json",         "templates/track/gambling_wall.json",
    "templates/track/staircase.json",         "templates/store/unlock_zone.json",
    "templates/store/customer.json",          "templates/pickables/math_pickup.json",
    "templates/pickables/gambling_side.json",
};

void CheckFile(sr::World& world, const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(text.data(), std::streamsize(text.size()));
    // A library of its own each time, so templates do not pile up.
    sr::ContentLibrary library(world, world.contentDir());
    try {
        library.Check(file.string());
    } catch (const sr::ContentError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace sr;
    World* world = &fuzz::TheWorld();
    const std::string text = fuzz::Text(data, size);
    CheckFile(*world, fuzz::Folder() / "input.json", text);
    nlohmann::json j;
    try {
        j = ParseJson(text, "input.json");
    } catch (const ContentError&) {
        return 0;
    }
    // The input as an instance's own keys ({"name", "position", "set": {...},
    // "children": [...], ...}) on a template the first byte picks.
    if (j.is_object() && size > 0) {
        nlohmann::json instance = j;
        instance["template"] = kTemplates[data[0] % std::size(kTemplates)];
        const nlohmann::json scene = {{"objects", nlohmann::json::array({instance})}};
        CheckFile(*world, fuzz::Folder() / "instance.json",
                  scene.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    try {
        LoadContext ctx("input.json");
        AnimatorController::Parse(j, ctx, "input");
    } catch (const ContentError&) {
    }
    return 0;
}
