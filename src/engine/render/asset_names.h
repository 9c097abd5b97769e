#pragma once
// Names of content assets (controllers, materials, sounds, textures) and the
// files they live in. Engine use.

#include <filesystem>
#include <string>
#include <string_view>

namespace sr {

class World;

namespace detail {

// A name of letters, digits, '_', '-', ' ', '.' and '/' between parts, never
// empty, absolute or climbing out with "..": it stays inside its folder.
bool IsAssetName(std::string_view name);

// <content folder>/<folder>/<name><extension> of the world.
std::filesystem::path AssetFile(const World& world, std::string_view folder, std::string_view name,
                                std::string_view extension);

}  // namespace detail
}  // namespace sr
