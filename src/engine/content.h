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
#include <functional>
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

    // Every content file this library has tried to read, by the name it was
    // asked for, with a hash of the bytes it read (0 when it could not).
    const std::map<std::string, size_t>& filesRead() const { return filesRead_; }
    // Hash of a file's bytes as filesRead() keeps it.
    static size_t HashText(const std::string& text);

    // Live reload (engine only) -------------------------------------------------
    // Called with every scene built, before its objects enter the world.
    std::function<void(const std::string& file, const std::vector<std::unique_ptr<GameObject>>&)>
        onSceneBuilt;
    // Scenes load from this text from now on instead of the file on disk, so
    // a file broken on disk does not stop the next level from loading.
    void KeepSceneSource(detail::EngineKey, const std::string& file, nlohmann::json source);
    // From now on every scene read from disk is kept so.
    void KeepSceneSources(detail::EngineKey) { keepSceneSources_ = true; }
    // The templates loaded so far, by file.
    std::vector<std::pair<std::string, GameObject*>> Templates(detail::EngineKey) const;
    // Takes the templates of `other` that this library has not loaded, or
    // (with `replace`) all of them: the replaced roots stay alive, unused,
    // so references the running game holds to them stay good.
    void AdoptTemplates(detail::EngineKey, ContentLibrary& other, bool replace);

private:
    nlohmann::json ReadContent(const std::string& file);
    std::unique_ptr<GameObject> BuildObject(const nlohmann::json& j, LoadContext& ctx,
                                            std::vector<std::string>& templateStack);
    void ResolveRefs(LoadContext& ctx, const std::vector<GameObject*>& tops,
                     std::vector<std::string>& templateStack);
    void ResolvePending(LoadContext& ctx, const std::vector<GameObject*>& tops,
                        std::vector<std::string>& templateStack);
    void ApplyOverrides(GameObject& obj, const nlohmann::json& set, LoadContext& ctx);
    GameObject& LoadTemplateFile(const std::string& file, std::vector<std::string>& stack);

    World& world_;
    std::filesystem::path root_;
    std::map<std::string, std::unique_ptr<GameObject>> templates_;
    std::vector<std::unique_ptr<GameObject>> retired_;
    std::map<std::string, size_t> filesRead_;
    std::map<std::string, nlohmann::json> sceneSources_;
    bool keepSceneSources_ = false;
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
