/*
 * Builds and tears down the headless world behind the scene tests. A temporary folder outlives
 * each world made on it, so saved data survives a restart, and scenes given as text are written
 * there before they load.
 */
#include "support/world_fixture.h"

#include <unistd.h>

#include <atomic>
#include <fstream>

#include "ads/ads_initilizer.h"
#include "platform/platform.h"

namespace sr::test {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    // The process id separates parallel test processes, the counter the folders within one
    // process.
    path_ = std::filesystem::temp_directory_path() /
            ("stackrun-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // With an error code the removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

WorldTest::WorldTest() {
    options.seeded = true;
    options.seed = 1;
    options.keepEventsInMemory = true;
    options.keepRecordsInMemory = true;
    options.frameTime = 1.0f / 60.0f;
    Restart(1);
}

WorldTest::~WorldTest() {
    world_.reset();
}

void WorldTest::Restart(uint64_t seed) {
    // The old world is gone before the new one is built, so the two never coexist.
    world_.reset();
    WorldOptions o = options;
    o.dataDir = data_.path();
    o.seeded = true;
    o.seed = seed;
    world_ = std::make_unique<World>(o);
}

void WorldTest::LoadSceneJson(const std::string& json) {
    auto file = data_.path() / ("scene" + std::to_string(fileCounter_++) + ".json");
    std::ofstream(file) << json;
    world_->LoadSceneFile(file);
}

std::string WorldTest::LoadError(const std::string& json) {
    try {
        LoadSceneJson(json);
    } catch (const ContentError& e) {
        return e.what();
    }
    return "";
}

void WorldTest::RunRealSeconds(float seconds) {
    // The small slack absorbs rounding: 1 s at 1/60 s stays 60 frames and does not become 61.
    const double end = world_->clock().unscaledTime + seconds - 1e-6;
    for (int guard = 0; world_->clock().unscaledTime < end && guard < 10000000; ++guard) Step();
}

GameObject& WorldTest::Find(const std::string& path) {
    GameObject* g = world_->FindPath(path);
    if (!g) throw std::runtime_error("no object at " + path);
    return *g;
}

void WorldTest::StartAdsThatFill() {
    Platform::Get().LoadSettingsFile(world_->contentDir() / "platform/rewarded_fill.json");
    LoadSceneJson(R"({"objects": [{"template": "templates/managers/ads.json"}]})");
    AdsInitilizer::instance->CallAdsNow();
    RunSeconds(4);
}

}  // namespace sr::test
