#pragma once
// The world fixture: a headless engine with a fixed frame time (1/60 s), a
// seed, a fresh temporary data folder and the real game content, for tests
// that play as a player would.
//
//     TEST_F(WorldTest, Something) {
//         LoadScene("scenes/game.json");
//         RunSeconds(1);
//         EXPECT_EQ(...);
//     }

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/engine.h"

namespace sr::test {

// A fresh folder under the system's temporary folder, removed on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class WorldTest : public ::testing::Test {
protected:
    WorldTest();
    ~WorldTest() override;

    // Recreates the world (same data folder unless given): a process restart.
    void Restart(uint64_t seed = 1);
    World& world() { return *world_; }
    const std::filesystem::path& dataDir() const { return data_.path(); }

    void LoadScene(const std::string& file) { world_->LoadSceneFile(file); }
    // Loads a scene file written by the test (JSON text), under the data folder.
    void LoadSceneJson(const std::string& json);
    // The message of the ContentError a scene load throws, or "" when it loads.
    std::string LoadError(const std::string& json);
    void Step(int frames = 1) { world_->RunFrames(frames); }
    void RunSeconds(float seconds) { world_->RunSeconds(seconds); }
    // Runs `seconds` of the unscaled clock: the phone's own time, which goes
    // on while a full-screen ad holds the game's time still.
    void RunRealSeconds(float seconds);
    GameObject& Find(const std::string& path);
    // The ad networks started as after the start-up scene, with the example
    // settings (both networks fill, videos last 5 s), and 4 s run for them.
    void StartAdsThatFill();

    // Options for the next world (set before Restart or in a derived constructor).
    WorldOptions options;

private:
    TempDir data_;
    std::unique_ptr<World> world_;
    int fileCounter_ = 0;
};

}  // namespace sr::test
