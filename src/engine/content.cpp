// Loading scenes and templates from JSON (format in content.h).
//
// - A file is built completely (objects, components, fields) before any
//   reference is resolved, and resolved completely before anything enters
//   the world: a mistake anywhere leaves the world as it was.
// - Templates are loaded once and kept; template instances in a file are
//   copies, with their inner references pointing into the copy.

#include "engine/content.h"

#include <algorithm>

#include "engine/json_util.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "engine/types.h"
#include "engine/world.h"

namespace sr {

namespace {
// BuildObject rejects a key that is not listed here. A new key has to be added here, handled
// there, and named in its error text, which repeats this list.
const char* kObjectKeys[] = {"name",  "tag",        "layer",    "active",   "position", "rotation",
                             "scale", "components", "children", "template", "set"};

std::string KnownFields(const TypeDesc& d) {
    std::string s;
    // The separator goes in front of each name but the first: fields A and B give "A, B".
    for (auto& f : d.fields) s += (s.empty() ? "" : ", ") + f.name;
    return s.empty() ? "none" : s;
}

void QueueTemplateChecks(GameObject& g, const std::string& relPath, LoadContext& ctx) {
    // Walks a template's copy and queues a check for each component with a registered type. They
    // share the instance's JSON path, because the inner components are not written in this file.
    // The last value tells them apart: ":Type" on the root, "Arm/Hand:Type" further down.
    for (auto& c : g.components())
        if (const char* type = c->typeName(); *type)
            ctx.checks().push_back({c.get(), ctx.jsonPath(), relPath + ":" + type});
    for (auto& ch : g.children())
        QueueTemplateChecks(*ch, relPath.empty() ? ch->name : relPath + "/" + ch->name, ctx);
}

// Runs the content checks queued while the file was built.
void RunChecks(LoadContext& ctx) {
    // Takes the list out of the context, then clears what the move left there, so the context is
    // empty whatever happens below.
    auto checks = std::move(ctx.checks());
    ctx.checks().clear();
    std::vector<ContentChecks::FileEntry> entries;
    entries.reserve(checks.size());
    for (auto& p : checks) entries.push_back({p.component, p.jsonPath, p.where});
    for (auto& p : checks) {
        LoadContext at(ctx.file());
        // Gives the check a context that stands where the component was built, so its errors name
        // that place. The first character of the stored path is dropped, and a path of one
        // character or less leaves the context at the file's top.
        if (p.jsonPath.size() > 1) at.Push(p.jsonPath.substr(1));
        try {
            ContentChecks::Run(*p.component, at);
        } catch (const ContentError& e) {
            // An empty `where` means the component is written out in this file, so the error
            // already points at it. Otherwise the JSON path only reaches the instance, and the
            // message gains the place inside the template.
            if (p.where.empty()) throw;
            throw ContentError(e.file(), e.jsonPath(),
                               "in the template's " + p.where + ": " + e.message());
        }
    }
    // Reached only when each component passed on its own, so the checks across the file can build
    // on that.
    ContentChecks::RunFileChecks(entries, ctx.file());
}

void MarkTemplate(GameObject& g, std::vector<GameObject*>& out) {
    // Lists the object before its children, so the root comes first and every descendant is
    // included.
    out.push_back(&g);
    for (auto& c : g.children()) MarkTemplate(*c, out);
}
}  // namespace

ContentLibrary::ContentLibrary(World& world, std::filesystem::path root)
    : world_(world), root_(std::move(root)) {}

ContentLibrary::~ContentLibrary() = default;

std::filesystem::path ContentLibrary::Resolve(const std::string& file) const {
    // An absolute name is used as it is; others are taken from the content folder.
    std::filesystem::path p(file);
    return p.is_absolute() ? p : root_ / p;
}

std::unique_ptr<GameObject> ContentLibrary::TemplateCopy(const std::string& file) {
    return world_.Clone(detail::EngineKey{}, Template(file));
}

size_t ContentLibrary::HashText(const std::string& text) {
    // Never 0: 0 stands for a file that could not be read.
    return std::hash<std::string>{}(text) | 1;
}

nlohmann::json ContentLibrary::ReadContent(const std::string& file) {
    const std::filesystem::path path = Resolve(file);
    std::string text, error;
    if (!ReadFileText(path, text, error)) {
        // Recorded before throwing, so filesRead() also lists files that could not be opened.
        filesRead_[file] = 0;
        throw ContentError(path.string(), "", error);
    }
    // Recorded before parsing: a file with broken JSON still gets the hash of its text, not 0, and
    // a later edit can be told from it.
    filesRead_[file] = HashText(text);
    return ParseJson(text, path.string());
}

void ContentLibrary::KeepSceneSource(detail::EngineKey, const std::string& file,
                                     nlohmann::json source) {
    // Replaces text kept earlier under the same name. LoadScene looks here before it goes to the
    // disk.
    sceneSources_[file] = std::move(source);
}

std::vector<std::pair<std::string, GameObject*>> ContentLibrary::Templates(
    detail::EngineKey) const {
    std::vector<std::pair<std::string, GameObject*>> out;
    // The pointers are borrowed: the library keeps ownership. The order is that of the file names,
    // as the map sorts them.
    for (const auto& [file, root] : templates_) out.emplace_back(file, root.get());
    return out;
}

void ContentLibrary::AdoptTemplates(detail::EngineKey, ContentLibrary& other, bool replace) {
    for (auto& [file, root] : other.templates_) {
        auto it = templates_.find(file);
        if (it == templates_.end()) {
            templates_[file] = std::move(root);
        } else if (replace) {
            // Assigning over the old pointer would destroy the old root, so it is moved to
            // retired_ first and lives as long as the library.
            retired_.push_back(std::move(it->second));
            it->second = std::move(root);
        }
    }
    // Drops the entries emptied by the moves. Without `replace` it also destroys the templates
    // this library already had, so pointers to the roots of `other` must not be used afterwards.
    other.templates_.clear();
}

GameObject& ContentLibrary::Template(const std::string& file) {
    // Each outside request starts its own chain. Nested templates share the stack of the file that
    // asked for them, which is how a cycle is seen.
    std::vector<std::string> stack;
    return LoadTemplateFile(file, stack);
}

GameObject& ContentLibrary::LoadTemplateFile(const std::string& file,
                                             std::vector<std::string>& stack) {
    // The key is the name as written, so two spellings of one path are loaded as two templates.
    auto it = templates_.find(file);
    if (it != templates_.end()) return *it->second;
    // A file enters templates_ only when finished, so one that is reached again while being built
    // gets past the lookup above and is caught here. If a.json uses b.json and b.json uses a.json,
    // the stack is [a.json, b.json] and the message reads "a.json -> b.json -> a.json".
    if (std::find(stack.begin(), stack.end(), file) != stack.end()) {
        std::string chain;
        for (auto& f : stack) chain += f + " -> ";
        throw ContentError(stack.back(), "", "template cycle: " + chain + file);
    }
    stack.push_back(file);
    nlohmann::json j = ReadContent(file);
    LoadContext ctx(file);
    if (!j.is_object() || !j.contains("object"))
        ctx.Fail("a template file holds {\"object\": { ... }}");
    for (auto it2 = j.begin(); it2 != j.end(); ++it2)
        if (it2.key() != "object") {
            PathScope s(ctx, it2.key());
            ctx.Fail("unknown key (a template file holds only \"object\")");
        }
    std::unique_ptr<GameObject> root;
    {
        PathScope s(ctx, "object");
        root = BuildObject(j["object"], ctx, stack);
    }
    ResolveRefs(ctx, {root.get()}, stack);
    RunChecks(ctx);
    std::vector<GameObject*> all;
    MarkTemplate(*root, all);
    // The whole tree is marked, not just the root, and only once references and checks have
    // passed.
    for (GameObject* g : all) g->isTemplate_ = true;
    stack.pop_back();
    // Taken before the move below empties `root`; the object itself stays at its address when its
    // owner changes.
    GameObject& ref = *root;
    // Stored last, so a load that threw leaves no entry and the next request reads the file again.
    templates_[file] = std::move(root);
    return ref;
}

std::vector<std::unique_ptr<GameObject>> ContentLibrary::LoadScene(const std::string& file, int) {
    // The scene's own name starts the chain, so cycle messages begin with it and a template that
    // names the scene file is refused as a cycle.
    std::vector<std::string> stack{file};
    auto kept = sceneSources_.find(file);
    // Kept text wins over the disk. In that case ReadContent is not called and filesRead() does
    // not change.
    nlohmann::json j = kept != sceneSources_.end() ? kept->second : ReadContent(file);
    if (keepSceneSources_ && kept == sceneSources_.end()) sceneSources_[file] = j;
    LoadContext ctx(file);
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
        ctx.Fail("a scene file holds {\"objects\": [ ... ]}");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "objects") {
            PathScope s(ctx, it.key());
            ctx.Fail("unknown key (a scene file holds only \"objects\")");
        }
    std::vector<std::unique_ptr<GameObject>> out;
    {
        PathScope s(ctx, "objects");
        const auto& list = j["objects"];
        for (size_t i = 0; i < list.size(); ++i) {
            PathScope s2(ctx, i);
            out.push_back(BuildObject(list[i], ctx, stack));
        }
    }
    // The top-level objects are where reference paths start: the first name in a path is compared
    // with theirs.
    std::vector<GameObject*> tops;
    for (auto& o : out) tops.push_back(o.get());
    ResolveRefs(ctx, tops, stack);
    RunChecks(ctx);
    // Runs after references and checks, so the callback sees finished objects. They still belong
    // to `out`, and none is handed over if an error was thrown before.
    if (onSceneBuilt) onSceneBuilt(file, out);
    return out;
}

void ContentLibrary::Check(const std::string& file) {
    // This first read only decides which kind of file it is, and does not touch filesRead().
    // Anything without an "object" key goes to LoadScene, whose error then says what shape was
    // expected.
    nlohmann::json j = ReadJsonFile(Resolve(file));
    if (j.is_object() && j.contains("object")) {
        std::vector<std::string> stack;
        LoadTemplateFile(file, stack);
    } else {
        LoadScene(file, 0);
    }
}

std::unique_ptr<GameObject> ContentLibrary::BuildObject(const nlohmann::json& j, LoadContext& ctx,
                                                        std::vector<std::string>& stack) {
    if (!j.is_object()) ctx.Expected("an object description { \"name\": ..., ... }", j);
    // All keys are checked before anything is created, so a misspelled key is reported instead of
    // silently leaving a default in place.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find_if(std::begin(kObjectKeys), std::end(kObjectKeys),
                         [&](const char* k) { return it.key() == k; }) == std::end(kObjectKeys)) {
            PathScope s(ctx, it.key());
            ctx.Fail("unknown key \"" + it.key() +
                     "\" (name, tag, layer, active, position, rotation, scale, components, "
                     "children, template, set)");
        }

    std::unique_ptr<GameObject> obj;
    if (j.contains("template")) {
        for (const char* key : {"components", "children"})
            if (j.contains(key)) {
                PathScope s(ctx, key);
                ctx.Fail(
                    "a template instance takes name, tag, layer, active, placement and \"set\", "
                    "not components or children");
            }
        PathScope s(ctx, "template");
        if (!j["template"].is_string()) ctx.Expected("a template file name", j["template"]);
        std::string file = j["template"].get<std::string>();
        GameObject* t = nullptr;
        try {
            t = &LoadTemplateFile(file, stack);
        } catch (const ContentError& e) {
            // An error that carries a JSON path is passed on unchanged, so it keeps pointing into
            // the template file rather than at this instance.
            if (e.file() == file && e.jsonPath().empty()) ctx.Fail(e.what());
            throw;
        }
        // The instance is a copy, so the values set below change neither the cached template nor
        // other instances.
        obj = world_.Clone(detail::EngineKey{}, *t);
    } else {
        // This name stays when the file gives none.
        obj = std::make_unique<GameObject>("GameObject");
    }
    GameObject& g = *obj;

    auto str = [&](const char* key, std::string& out) {
        // A missing key leaves the value alone, so an instance keeps its template's name and tag.
        // The layer, active and placement keys below work the same way.
        if (!j.contains(key)) return;
        PathScope s(ctx, key);
        Codec<std::string>::read(j[key], out, ctx);
    };
    str("name", g.name);
    str("tag", g.tag);
    if (j.contains("layer")) {
        PathScope s(ctx, "layer");
        Codec<int>::read(j["layer"], g.layer_, ctx);
        if (g.layer_ < 0 || g.layer_ > 31) ctx.Fail("expected a layer from 0 to 31");
    }
    if (j.contains("active")) {
        PathScope s(ctx, "active");
        // Written straight to the member: the object is not in a world yet, so there is no change
        // of state to announce.
        Codec<bool>::read(j["active"], g.activeSelf_, ctx);
    }
    Transform& t = g.transform();
    if (j.contains("position")) {
        PathScope s(ctx, "position");
        Vec3 p;
        Codec<Vec3>::read(j["position"], p, ctx);
        t.SetRawLocalPosition(p);
    }
    if (j.contains("rotation")) {
        PathScope s(ctx, "rotation");
        Quat q;
        Codec<Quat>::read(j["rotation"], q, ctx);
        t.SetLocalRotation(q);
    }
    if (j.contains("scale")) {
        PathScope s(ctx, "scale");
        Vec3 sc;
        Codec<Vec3>::read(j["scale"], sc, ctx);
        t.SetLocalScale(sc);
    }

    if (j.contains("components")) {
        PathScope s(ctx, "components");
        const auto& comps = j["components"];
        if (!comps.is_array()) ctx.Expected("a list of components", comps);
        for (size_t i = 0; i < comps.size(); ++i) {
            PathScope s2(ctx, i);
            const auto& c = comps[i];
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                ctx.Expected("a component {\"type\": \"Name\", fields...}", c);
            std::string type = c["type"].get<std::string>();
            const TypeDesc* d = TypeRegistry::Find(type);
            // A registered type without a create function cannot be built from a file, and is
            // reported like one that does not exist.
            if (!d || !d->create) {
                PathScope s3(ctx, "type");
                ctx.Fail("unknown component type \"" + type + "\"");
            }
            // Attached before its fields are read, so the component already has its object when
            // the field readers run.
            Component& comp = g.AttachComponent(detail::EngineKey{}, d->create());
            for (auto it = c.begin(); it != c.end(); ++it) {
                // Already used above to pick the type; FindField would be asked for it as if it
                // were a field.
                if (it.key() == "type") continue;
                PathScope s3(ctx, it.key());
                const FieldDesc* f = d->FindField(it.key());
                if (!f)
                    ctx.Fail("unknown field \"" + it.key() + "\" of " + type +
                             " (fields: " + KnownFields(*d) + ")");
                f->read(&comp, it.value(), ctx);
            }
            // Only queued, because references are not resolved until the whole file is built. The
            // empty text marks a component written in this file, which RunChecks relies on.
            ctx.checks().push_back({&comp, ctx.jsonPath(), ""});
        }
    }
    if (j.contains("children")) {
        PathScope s(ctx, "children");
        const auto& ch = j["children"];
        if (!ch.is_array()) ctx.Expected("a list of child objects", ch);
        for (size_t i = 0; i < ch.size(); ++i) {
            PathScope s2(ctx, i);
            // The same stack goes down, so a template used by a nested child is still checked
            // against the files now being loaded.
            auto child = BuildObject(ch[i], ctx, stack);
            child->parent_ = &g;
            g.children_.push_back(std::move(child));
        }
    }
    if (j.contains("set")) {
        PathScope s(ctx, "set");
        // Comes after components and children because a "set" path may name any of them.
        ApplyOverrides(g, j["set"], ctx);
    }
    // A template's copy is checked again: "set" may have changed its values.
    if (j.contains("template")) QueueTemplateChecks(g, "", ctx);
    return obj;
}

// "set": {"Child/Path:Type.field": value}; an empty path ("":Type.field) is the
// instance's root.
void ContentLibrary::ApplyOverrides(GameObject& obj, const nlohmann::json& set, LoadContext& ctx) {
    if (!set.is_object()) ctx.Expected("{\"Child/Path:Type.field\": value, ...}", set);
    for (auto it = set.begin(); it != set.end(); ++it) {
        PathScope s(ctx, it.key());
        const std::string& key = it.key();
        // The last colon and last dot are used, so object names in the path may contain either. In
        // "Hand/Palm:CashController.amount" the colon is at 9 and the dot at 24: the path is the
        // first 9 characters, the type the 14 from position 10, and the field the rest.
        size_t colon = key.rfind(':');
        size_t dot = key.rfind('.');
        // A dot before the colon belongs to the path: "a.b:Type" has its dot at 1 and its colon at
        // 3, so it names no field.
        if (colon == std::string::npos || dot == std::string::npos || dot < colon)
            ctx.Fail("expected a key \"Child/Path:Type.field\" (path may be empty)");
        std::string path = key.substr(0, colon);
        std::string type = key.substr(colon + 1, dot - colon - 1);
        std::string field = key.substr(dot + 1);
        GameObject* target = path.empty() ? &obj : obj.Find(path);
        if (!target) ctx.Fail("no object \"" + path + "\" inside \"" + obj.name + "\"");
        const TypeDesc* d = TypeRegistry::Find(type);
        if (!d) ctx.Fail("unknown component type \"" + type + "\"");
        Component* comp = nullptr;
        // The first component with this descriptor is taken; a second one of the same type on the
        // object cannot be reached by a key.
        for (auto& c : target->components())
            if (TypeRegistry::Of(*c) == d) {
                comp = c.get();
                break;
            }
        if (!comp) ctx.Fail("no " + type + " on \"" + target->Path() + "\"");
        const FieldDesc* f = d->FindField(field);
        if (!f)
            ctx.Fail("unknown field \"" + field + "\" of " + type + " (fields: " + KnownFields(*d) +
                     ")");
        // The same reader as for a component's own fields, so values are written the same way.
        // References among them are looked up from this file's top-level objects, not from the
        // template's.
        f->read(comp, it.value(), ctx);
    }
}

void ContentLibrary::ResolveRefs(LoadContext& ctx, const std::vector<GameObject*>& tops,
                                 std::vector<std::string>& stack) {
    // Resolving may load templates, which defer their own references; take the
    // list. Reads that wait for resolved references may defer more: go again.
    do {
        // Each pass empties the list before working through it. Then the waiting reads run, and
        // the loop ends only when none of them calls for another pass and no reference is pending.
        ResolvePending(ctx, tops, stack);
    } while (ctx.RunAfterRefs() || !ctx.pending().empty());
}

void ContentLibrary::ResolvePending(LoadContext& ctx, const std::vector<GameObject*>& tops,
                                    std::vector<std::string>& stack) {
    // The entries are moved out because the context's own list may grow while they are being
    // worked on, which would upset a loop over it.
    auto pending = std::move(ctx.pending());
    ctx.pending().clear();
    for (auto& p : pending) {
        GameObject* target = nullptr;
        if (!p.templateFile.empty()) {
            target = &LoadTemplateFile(p.templateFile, stack);
        } else {
            // "Player/Hand" splits at 6 into "Player" and "Hand". Without a slash the position is
            // npos, and the substring below is the whole path.
            size_t slash = p.path.find('/');
            std::string first = p.path.substr(0, slash);
            for (GameObject* top : tops) {
                if (top->name != first) continue;
                target = slash == std::string::npos ? top : top->Find(p.path.substr(slash + 1));
                // Several top-level objects may share a name. One that lacks the rest of the path
                // is passed over, and the first that has it wins.
                if (target) break;
            }
            if (!target)
                throw ContentError(
                    ctx.file(), p.jsonPath,
                    "reference to nothing: no object \"" + p.path + "\" in this file");
        }
        std::string expected;
        // The resolver turns the object and the component named after it into an id. A null id
        // means the object does not have what the field needs, and `expected` then says what that
        // was. The slot is written only after this test.
        ObjectId id = p.resolver(*target, p.component, expected);
        if (!id) throw ContentError(ctx.file(), p.jsonPath, "expected " + expected);
        *p.slot = id;
    }
}

bool ResourceRequest::isDone() const {
    return World::Current().clock().frameCount >= readyFrame;
}

GameObject* ResourceRequest::asset() const {
    if (!isDone()) return nullptr;
    try {
        // The file is read here, on the first call after readyFrame, unless the template is
        // already cached. A failure is not cached, so each further call tries again and logs
        // again.
        return &World::Current().content().Template(file);
    } catch (const ContentError& e) {
        Debug::LogError(e.what());
        return nullptr;
    }
}

ResourceRequest LoadTemplateAsync(const std::string& file) {
    // Nothing is opened yet: a request made in frame 10 only notes that it is ready from frame 11.
    return {file, World::Current().clock().frameCount + 1};
}

}  // namespace sr
