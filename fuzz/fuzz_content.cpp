// Fuzzes the content loader: a scene or template file (built, its references
// resolved, its content checks run) and an animation controller.

#include <fstream>

#include "engine/anim/animator_controller.h"
#include "engine/engine.h"
#include "engine/json_util.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace sr;
    World* world = &fuzz::TheWorld();
    const auto file = fuzz::Folder() / "input.json";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    // A library of its own each time, so templates do not pile up.
    ContentLibrary library(*world, world->contentDir());
    try {
        library.Check(file.string());
    } catch (const ContentError&) {
    }
    try {
        nlohmann::json j = ParseJson(fuzz::Text(data, size), "input.json");
        LoadContext ctx("input.json");
        AnimatorController::Parse(j, ctx, "input");
    } catch (const ContentError&) {
    }
    return 0;
}
