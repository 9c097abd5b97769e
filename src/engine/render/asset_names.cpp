// Asset names stay inside their content folder: no absolute paths, no "..",
// nothing but plain characters.

#include "engine/render/asset_names.h"

#include "engine/types.h"
#include "engine/world.h"

namespace sr::detail {

bool IsAssetName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    size_t partStart = 0;
    // Runs one step past the end so the last part is checked like the others; name[i] is not read
    // on that step.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/') {
            std::string_view part = name.substr(partStart, i - partStart);
            // An empty part means a doubled slash, as in "a//b". Only whole parts are compared, so
            // "a/../b" fails while "a..b" passes.
            if (part.empty() || part == "." || part == "..") return false;
            partStart = i + 1;
            continue;
        }
        char c = name[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-' || c == ' ' || c == '.';
        if (!ok) return false;
    }
    return true;
}

std::filesystem::path AssetFile(const World& world, std::string_view folder, std::string_view name,
                                std::string_view extension) {
    // The extension is appended as text, so "rock.v2" with ".json" becomes "rock.v2.json". The
    // name is not checked here; run IsAssetName first.
    std::string file(name);
    file += extension;
    return world.contentDir() / std::filesystem::path(std::string(folder)) / file;
}

}  // namespace sr::detail
