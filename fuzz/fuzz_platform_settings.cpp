// Fuzzes the platform-settings reader (network, ads, remote values, device).

#include "engine/engine.h"
#include "fuzz_support.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace sr;
    World* world = &fuzz::TheWorld();
    try {
        // The view points into a temporary string that lives only until this full expression ends,
        // so it is valid just during the call.
        world->Service<Platform>().Configure(std::string_view(fuzz::Text(data, size)),
                                             "input.json");
    } catch (const ContentError&) {
    }
    return 0;
}
