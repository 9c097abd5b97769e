#pragma once
// Content files: scenes and templates as JSON.
//
// A file holds {"objects": [ ... ]} (a scene) or {"object": { ... }} (a
// template: one root). An object is
//
//   { "name": "Wall", "tag": "Untagged", "layer": 0, "active": true,
//     "position": [0, 0, 10], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//     "components": [ { "type": "MathWall", "LeftSide": { ... } } ],
//     "children": [ ... ] }
//
// or an instance of a template: { "template": "templates/wall.json",
// "name": ..., "position": ..., "active": ..., "set": { "Child/Path:Type.field": value } }.
//
// References are paths of names from the file's top-level objects
// ("Player/Hand:CashController"; the part after ':' picks a component type)
// or {"template": "file.json"} for a template's root. Every mistake stops the
// load with a ContentError naming the file, the JSON path and what was
// expected.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/load_context.h"

namespace sr {

class World;

class ContentLibrary {
public:
    ContentLibrary(World& world, std::filesystem::path root);
    ~ContentLibrary();

    const std::filesystem::path& root() const { return root_; }
    // Absolute path of a content file named relative to the content folder.
    std::filesystem::path Resolve(const std::string& file) const;

    // A template's root object (loaded once, then cached). Throws ContentError.
    GameObject& Template(const std::string& file);
    // A copy of a template that stays out of the world: no hooks run and
    // nothing plays. For tools that read and edit content files.
    std::unique_ptr<GameObject> TemplateCopy(const std::string& file);
    // Builds a scene file's objects, not yet in the world (the world attaches
    // them). Throws ContentError; nothing is left behind on error.
    std::vector<std::unique_ptr<GameObject>> LoadScene(const std::string& file, int sceneHandle);

    // Checks a file without keeping anything (the --check option).
    void Check(const std::string& file);

private:
    std::unique_ptr<GameObject> BuildObject(const nlohmann::json& j, LoadContext& ctx,
                                            std::vector<std::string>& templateStack);
    void ResolveRefs(LoadContext& ctx, const std::vector<GameObject*>& tops,
                     std::vector<std::string>& templateStack);
    void ApplyOverrides(GameObject& obj, const nlohmann::json& set, LoadContext& ctx);
    GameObject& LoadTemplateFile(const std::string& file, std::vector<std::string>& stack);

    World& world_;
    std::filesystem::path root_;
    std::map<std::string, std::unique_ptr<GameObject>> templates_;
};

// An asynchronous load of a template (done on the next frame).
struct ResourceRequest {
    std::string file;
    int64_t readyFrame = 0;
    bool isDone() const;
    GameObject* asset() const;  // the template root once done; null if missing
};
ResourceRequest LoadTemplateAsync(const std::string& file);

}  // namespace sr
