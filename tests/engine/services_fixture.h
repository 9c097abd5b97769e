#pragma once
// A world with its own content folder, for service tests that need controller,
// material or sound files.

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/engine.h"
#include "support/world_fixture.h"

namespace sr::test {

class ServicesTest : public WorldTest {
protected:
    ServicesTest() {
        options.contentDir = dataDir() / "content";
        std::filesystem::create_directories(options.contentDir);
        Restart();
    }
    // Writes a file under the content folder (folders made as needed).
    void Write(const std::string& file, const std::string& text) {
        auto path = options.contentDir / file;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
};

}  // namespace sr::test
