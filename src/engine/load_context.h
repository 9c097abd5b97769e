#pragma once
// What a field codec sees while content loads or an object is cloned.
//
// - LoadContext knows the file and the JSON path being read, reports content
//   errors with both, and defers references until every object of the file
//   exists.
// - CloneContext maps the ids of an original tree to its copy, so references
//   inside a copied tree point into the copy.

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/object.h"

namespace sr {

class GameObject;
class Component;

// A mistake in a content file: file, JSON path and what was expected.
class ContentError : public std::runtime_error {
public:
    ContentError(std::string file, std::string jsonPath, std::string message);
    const std::string& file() const { return file_; }
    const std::string& jsonPath() const { return jsonPath_; }
    const std::string& message() const { return message_; }

private:
    std::string file_, jsonPath_, message_;
};

class LoadContext {
public:
    using Json = nlohmann::json;
    // Resolves a reference once all objects exist: given the object the path
    // names (and the component type named after ':' in the path, or ""), returns
    // the id to store, or an empty id with `expected` filled in.
    using Resolver = std::function<ObjectId(GameObject& target, const std::string& componentType,
                                            std::string& expected)>;

    explicit LoadContext(std::string file) : file_(std::move(file)) {}
    const std::string& file() const { return file_; }

    // JSON path of the value being read, as "/objects/0/components/1/speed".
    std::string jsonPath() const;
    void Push(const std::string& key) { path_.push_back(key); }
    void Push(size_t index) { path_.push_back(std::to_string(index)); }
    void Pop() { path_.pop_back(); }

    [[noreturn]] void Fail(const std::string& message) const;
    [[noreturn]] void Expected(const std::string& what, const Json& got) const;

    // A reference field: "Root/Child" or "Root/Child:Type", or {"template": "file.json"}.
    void DeferRef(const Json& value, ObjectId* slot, Resolver resolver);
    // Runs `fn` once the file's references are resolved (before its content
    // checks), at the JSON path current now. It may read more values and
    // defer more references; those are resolved before the file is done.
    void AfterRefs(std::function<void(LoadContext&)> fn) {
        afterRefs_.push_back({path_, std::move(fn)});
    }

    // Engine use ---------------------------------------------------------------
    struct PendingRef {
        std::string jsonPath;
        std::string path;       // object path, empty for a template
        std::string component;  // after ':'
        std::string templateFile;
        ObjectId* slot;
        Resolver resolver;
    };
    std::vector<PendingRef>& pending() { return pending_; }
    // Components whose content checks run once the file's references resolve.
    struct PendingCheck {
        Component* component;
        std::string jsonPath;
        std::string where;  // for copies of a template: "Child/Path:Type" inside it
    };
    std::vector<PendingCheck>& checks() { return checks_; }
    // Runs the AfterRefs calls queued so far, each at its own path; returns
    // whether there were any.
    bool RunAfterRefs();
    // Loads a template for {"template": ...} references; set by the loader.
    std::function<GameObject*(const std::string& file, const LoadContext& from)> loadTemplate;

private:
    std::string file_;
    std::vector<std::string> path_;
    std::vector<PendingRef> pending_;
    std::vector<PendingCheck> checks_;
    struct AfterRef {
        std::vector<std::string> path;
        std::function<void(LoadContext&)> fn;
    };
    std::vector<AfterRef> afterRefs_;
};

struct PathScope {
    PathScope(LoadContext& c, const std::string& k) : ctx(c) { ctx.Push(k); }
    PathScope(LoadContext& c, size_t i) : ctx(c) { ctx.Push(i); }
    ~PathScope() { ctx.Pop(); }
    LoadContext& ctx;
};

class CloneContext {
public:
    // The copy's id for an id of the original tree; the id itself otherwise.
    ObjectId Map(ObjectId original) const {
        auto it = map_.find(key(original));
        return it == map_.end() ? original : it->second;
    }
    void Add(ObjectId original, ObjectId copy) { map_[key(original)] = copy; }

private:
    static uint64_t key(ObjectId id) { return (uint64_t(id.index) << 32) | id.generation; }
    std::unordered_map<uint64_t, ObjectId> map_;
};

}  // namespace sr
