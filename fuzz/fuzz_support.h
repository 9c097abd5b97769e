#pragma once
// What the fuzz targets share: a quiet standard error (the game's messages
// for bad input would flood the fuzzer's output) and a private folder.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "engine/world.h"

namespace sr::fuzz {

// Standard error is muted for the target's own messages; sanitizer reports
// go to the file descriptor and are never muted.
inline void Quiet() {
    static std::ostringstream sink;
    std::cerr.rdbuf(sink.rdbuf());
    sink.str({});
}

// A folder of this process's own under the system's temporary folder.
inline const std::filesystem::path& Folder() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() /
                 ("stackrun-fuzz-" + std::to_string(::getpid()));
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Folder(), ec);
        });
        return d;
    }();
    return dir;
}

// One headless world for the whole run, on the real content and a data
// folder of its own; standard error is muted.
inline World& TheWorld() {
    static World* world = [] {
        Quiet();
        WorldOptions o;
        o.dataDir = Folder() / "data";
        o.seeded = true;
        return new World(o);
    }();
    return *world;
}

inline std::string Text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace sr::fuzz
