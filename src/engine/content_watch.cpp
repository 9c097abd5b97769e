// Live reload of content files (see content_watch.h).
//
// - Two builds of a scene are paired object by object through their names
//   from the root ("Levels/Level01/Wall1", "#1" for the second namesake) and
//   component by component through their types in order, so the running
//   objects are found even after the game added objects of its own.
// - A reference of the fresh build is turned into the running game's object
//   at the same place; one that finds none reads empty, never the fresh
//   build's object, which is gone once the reload is over.

#include "engine/content_watch.h"

#include <chrono>
#include <system_error>
#include <typeindex>

#include "engine/content.h"
#include "engine/detail/engine_keys.h"
#include "engine/json_util.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "engine/types.h"

namespace sr {

namespace {

using Json = nlohmann::json;
using Image = ContentWatcher::Image;
constexpr detail::EngineKey kKey = detail::EngineKeys::Make();

// Calls `fn(key, object)` for every object under `tops`, parents first.
template <class Fn>
void Walk(const std::vector<GameObject*>& tops, const std::string& prefix, Fn&& fn) {
    // Counts one sibling list only, so numbering starts again under every parent: three children
    // named "Wall" under "Level" get the keys "Level/Wall", "Level/Wall#1" and "Level/Wall#2".
    std::map<std::string, int> namesakes;
    for (GameObject* g : tops) {
        const int k = namesakes[g->name]++;
        std::string key = prefix.empty() ? "" : prefix + "/";
        key += k ? g->name + "#" + std::to_string(k) : g->name;
        fn(key, *g);
        std::vector<GameObject*> kids;
        for (const auto& c : g->children()) kids.push_back(c.get());
        // The same callable goes down the tree, so whatever it gathers by reference covers all
        // levels in one fixed order.
        Walk(kids, key, fn);
    }
}

// The pointers are borrowed and hold only as long as the owners in `built` do.
std::vector<GameObject*> Tops(const std::vector<std::unique_ptr<GameObject>>& built) {
    std::vector<GameObject*> tops;
    for (const auto& g : built) tops.push_back(g.get());
    return tops;
}

// The components of an object that content describes, with their types.
std::vector<std::pair<const TypeDesc*, Component*>> Described(GameObject& g) {
    // Components of unregistered types are skipped, so an index into this list is not an index
    // into components(). ObjectImage::comps, Change::comp and NthOfType all count by this list.
    std::vector<std::pair<const TypeDesc*, Component*>> out;
    for (const auto& c : g.components())
        if (const TypeDesc* d = TypeRegistry::Of(*c)) out.emplace_back(d, c.get());
    return out;
}

Json Place(const Transform& t) {
    return Json::array({Codec<Vec3>::write(t.localPosition()),
                        Codec<Quat>::write(t.localRotation()), Codec<Vec3>::write(t.localScale())});
}

// Copies a tree into JSON values, so the image stays usable after its objects are gone. The fixed
// order of Walk lets two images of the same shape be compared index by index.
Image ImageOf(const std::vector<GameObject*>& tops) {
    Image image;
    Walk(tops, "", [&](const std::string& key, GameObject& g) {
        ContentWatcher::ObjectImage o;
        o.key = key;
        Json types = Json::array();
        for (auto& [d, c] : Described(g)) {
            types.push_back(d->name);
            Json fields = Json::object();
            for (const FieldDesc& f : d->fields)
                if (f.write) fields[f.name] = f.write(c);
            o.comps.push_back(std::move(fields));
        }
        // What goes into `shape` decides between applying and restarting: a changed tag, layer,
        // active flag or component list makes SameShape fail, while `place` and `comps` are left
        // to Changes as plain values.
        o.shape = {{"tag", g.tag},
                   {"layer", g.layer()},
                   {"active", g.activeSelf()},
                   {"components", std::move(types)}};
        o.place = Place(g.transform());
        image.push_back(std::move(o));
    });
    return image;
}

// Same objects with the same components in the same places of the tree.
bool SameShape(const Image& a, const Image& b) {
    // The sizes are compared first because the loop reads `b` at every index of `a`.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].key != b[i].key || a[i].shape != b[i].shape) return false;
    return true;
}

// Pairs the ids of a fresh object and its components with the running ones.
void Pair(CloneContext& map, GameObject& fresh, GameObject& live) {
    // Components are matched by exact type and by order within that type: with A, B, A in the
    // first object and A, C, A in the second, the two A pair up in turn and B gets no entry.
    map.Add(fresh.id(), live.id());
    std::map<std::type_index, std::vector<Component*>> liveByType;
    for (const auto& c : live.components()) liveByType[typeid(*c)].push_back(c.get());
    std::map<std::type_index, size_t> used;
    for (const auto& c : fresh.components()) {
        auto& list = liveByType[typeid(*c)];
        size_t& k = used[typeid(*c)];
        // A component with no counterpart adds nothing here, so the empty entry that Forget made
        // for it stays in force.
        if (k < list.size()) map.Add(c->id(), list[k]->id());
        ++k;
    }
}

// Every id of a tree that is going away reads empty unless paired later.
void Forget(CloneContext& map, const std::vector<GameObject*>& tops) {
    Walk(tops, "", [&](const std::string&, GameObject& g) {
        map.Add(g.id(), ObjectId{});
        for (const auto& c : g.components()) map.Add(c->id(), ObjectId{});
    });
}

std::map<std::string, GameObject*> ByKey(const std::vector<GameObject*>& tops) {
    std::map<std::string, GameObject*> out;
    Walk(tops, "", [&](const std::string& key, GameObject& g) { out.emplace(key, &g); });
    return out;
}

// The k-th component of `g` of the type `d`, counting only described ones.
Component* NthOfType(GameObject& g, size_t index, const std::vector<const TypeDesc*>& types) {
    // `index` counts in the source object's type list and is turned into a rank within one type.
    // For types A, B, A and index 2 the rank is 1, so the second A of `g` is returned, even where
    // the game put other components in between; null when `g` has fewer.
    const TypeDesc* d = types[index];
    size_t k = 0;
    for (size_t i = 0; i < index; ++i)
        if (types[i] == d) ++k;
    // The type is tested before the count, so `k` only goes down on components of the wanted type.
    for (auto& [desc, c] : Described(g))
        if (desc == d && k-- == 0) return c;
    return nullptr;
}

// One object whose build changed between two images.
struct Change {
    size_t index = 0;                            // into the images
    bool placeChanged = false;                   // position, rotation or scale
    std::vector<std::vector<std::string>> comp;  // per component: the fields that changed
};

// Both images must have passed SameShape, since `before` is read at the indexes of `after` without
// a check.
std::vector<Change> Changes(const Image& before, const Image& after) {
    std::vector<Change> out;
    for (size_t i = 0; i < after.size(); ++i) {
        Change c;
        c.index = i;
        c.placeChanged = before[i].place != after[i].place;
        bool any = c.placeChanged;
        c.comp.resize(after[i].comps.size());
        // A field missing from the older image reads as null, so it counts as changed unless its
        // new value is null as well.
        for (size_t k = 0; k < after[i].comps.size(); ++k)
            for (auto& [name, value] : after[i].comps[k].items())
                if (before[i].comps[k].value(name, Json()) != value) {
                    c.comp[k].push_back(name);
                    any = true;
                }
        if (any) out.push_back(std::move(c));
    }
    return out;
}

std::vector<const FieldDesc*> Fields(const TypeDesc& d, const std::vector<std::string>& names) {
    std::vector<const FieldDesc*> out;
    for (const std::string& n : names)
        if (const FieldDesc* f = d.FindField(n)) out.push_back(f);
    return out;
}

void SetPlace(Transform& to, const Transform& from) {
    to.SetLocalPosition(from.localPosition());
    to.SetLocalRotation(from.localRotation());
    to.SetLocalScale(from.localScale());
}

}  // namespace

ContentWatcher::~ContentWatcher() {
    // The hook captures this object, so it must be gone before the watcher is. The world's loader
    // therefore has to be alive still at this point; without a call to Watch there is nothing to
    // undo.
    if (world_) world_->content().onSceneBuilt = nullptr;
}

void ContentWatcher::Watch(double interval) {
    World& world = World::Current();
    world_ = &world;
    interval_ = interval;
    nextPoll_ = world.clock().unscaledTime + interval;
    // Set on the world's own loader, not on the scratch loaders below, so trial builds leave the
    // baseline alone. The restart path of ReloadContent relies on this hook, as it does not set
    // the baseline itself.
    world.content().onSceneBuilt = [this](const std::string& file,
                                          const std::vector<std::unique_ptr<GameObject>>& built) {
        baseline_ = ImageOf(Tops(built));
        baselineScene_ = file;
    };
    world.content().KeepSceneSources(kKey);
    // Files read before this call enter with the hash the loader saw. If the disk has moved on
    // since, the first look finds a different hash and treats it as a change.
    Track(world.content().filesRead());
    const std::string scene = world.activeSceneFile();
    if (scene.empty()) return;
    // A scene already running: its build, to compare the next one against.
    try {
        ContentLibrary scratch(world, world.contentDir());
        const Json source = ReadJsonFile(scratch.Resolve(scene));
        scratch.KeepSceneSource(kKey, scene, source);
        // The temporary build lives until the end of this statement, which is long enough for
        // ImageOf to copy its values.
        baseline_ = ImageOf(Tops(scratch.LoadScene(scene, 0)));
        baselineScene_ = scene;
        // Handed to the world's loader only after the trial build succeeded, so a mistake in the
        // file leaves that loader as it was.
        world.content().KeepSceneSource(kKey, scene, source);
    } catch (const ContentError& e) {
        // The game keeps running. If no baseline has been stored by the next content reload, that
        // reload starts the scene again instead of applying values.
        error_ = e;
    }
}

void ContentWatcher::Track(const std::map<std::string, size_t>& files) {
    // Known files keep their entry: overwriting one would set `loaded` equal to `seen` and lose a
    // change that is still waiting.
    for (const auto& [file, hash] : files)
        if (!files_.count(file)) {
            WatchedFile w;
            w.seen = w.loaded = hash;
            files_[file] = w;
        }
}

void ContentWatcher::EndFrame() {
    if (!world_) return;
    const double now = world_->clock().unscaledTime;
    // The small tolerance keeps rounding in the summed frame times from putting a due poll off by
    // a whole frame.
    if (now + 1e-9 < nextPoll_) return;
    // Counted from now and not from the missed time, so a long frame causes one poll, not a burst:
    // due at 1.0 but reached at 3.0 with interval 0.5, the next is at 3.5.
    nextPoll_ = now + interval_;
    Poll();
}

void ContentWatcher::WatchFile(const std::filesystem::path& file, std::function<void()> reload) {
    // A second call for the same path replaces the callback instead of adding another.
    OtherFile& o = others_[file.string()];
    o.reload = std::move(reload);
    Look(file, o.file);
    // The present bytes count as loaded, so `reload` is not called now but only after a later
    // change.
    o.file.loaded = o.file.seen;
}

bool ContentWatcher::Look(const std::filesystem::path& path, WatchedFile& w) {
    // The error code overloads report a failure instead of throwing, so a file that vanishes or is
    // locked during a look does not break the frame.
    std::error_code ec;
    const bool exists = std::filesystem::is_regular_file(path, ec);
    std::filesystem::file_time_type time{};
    uintmax_t size = 0;
    if (exists) {
        time = std::filesystem::last_write_time(path, ec);
        size = std::filesystem::file_size(path, ec);
    }
    // A file changed in the last seconds is read again even with the same
    // stamp: a file system that keeps whole seconds would hide a second save.
    const bool recent =
        exists && std::filesystem::file_time_type::clock::now() - time < std::chrono::seconds(3);
    // Without `looked`, a missing file would match the default stamp on its first look and its
    // hash would never be compared.
    if (w.looked && !recent && exists == w.exists && time == w.time && size == w.size) return false;
    w.looked = true;
    w.exists = exists;
    w.time = time;
    w.size = size;
    std::string text, error;
    // Missing and unreadable files both hash to 0, so deleting a file counts as one change and its
    // return as another.
    const size_t hash =
        exists && ReadFileText(path, text, error) ? ContentLibrary::HashText(text) : 0;
    if (hash == w.seen) return false;
    // Only `seen` moves here; `loaded` stays behind until ReloadNow, and that difference is what
    // Poll takes as pending.
    w.seen = hash;
    return true;
}

void ContentWatcher::Poll() {
    if (!world_) return;
    Track(world_->content().filesRead());
    // `settling` means some bytes changed in this very look, `pending` that some file differs from
    // what was loaded. A save is noticed by one poll (both true) and reloaded by the next (only
    // `pending`). One unsettled file holds back all others, so files saved together are taken
    // together, and a change undone in the meantime causes no reload.
    bool settling = false, pending = false;
    // A file that changed waits one more look: it may still be being written.
    for (auto& [file, w] : files_) {
        settling |= Look(world_->content().Resolve(file), w);
        pending |= w.seen != w.loaded;
    }
    for (auto& [file, o] : others_) {
        settling |= Look(file, o.file);
        pending |= o.file.seen != o.file.loaded;
    }
    if (pending && !settling) ReloadNow();
}

void ContentWatcher::ReloadNow() {
    Reload r;
    r.at = world_->clock().unscaledTime;
    bool content = false;
    for (auto& [file, w] : files_)
        if (w.seen != w.loaded) {
            r.files.push_back(file);
            // Marked as loaded before the build is tried, so a broken file is reported once and
            // not at every poll; it is tried again when some watched content changes.
            w.loaded = w.seen;
            content = true;
        }
    for (auto& [file, o] : others_) {
        if (o.file.seen == o.file.loaded) continue;
        r.files.push_back(file);
        o.file.loaded = o.file.seen;
        // A ContentError is caught per file, so one bad file does not keep the others, or the
        // content reload below, from running.
        try {
            o.reload();
            otherError_.reset();
            ++r.changes;
        } catch (const ContentError& e) {
            otherError_ = e;
            r.result = Reload::Result::Failed;
            r.error = e.what();
        }
    }
    if (content)
        ReloadContent(r);
    else
        Finish(r);
}

// Builds the content in a scratch loader, then either copies the changed values into the running
// objects or starts the scene again. Each of the three ways out, failed, applied and restarted,
// calls Finish exactly once.
void ContentWatcher::ReloadContent(Reload& r) {
    World& world = *world_;
    ContentLibrary& lib = world.content();

    // Build everything the game has loaded again, from disk.
    ContentLibrary scratch(world, world.contentDir());
    const std::string scene = world.activeSceneFile();
    std::vector<std::unique_ptr<GameObject>> fresh;
    Json source;
    try {
        // Rebuilds each loaded template, even those the active scene does not use, so a mistake in
        // one of them also stops the reload here, before the running game has been touched.
        for (const auto& [file, root] : lib.Templates(kKey)) scratch.Template(file);
        if (!scene.empty()) {
            const std::filesystem::path path = scratch.Resolve(scene);
            std::string text, error;
            if (!ReadFileText(path, text, error)) throw ContentError(path.string(), "", error);
            source = ParseJson(text, path.string());
            scratch.KeepSceneSource(kKey, scene, source);
            fresh = scratch.LoadScene(scene, 0);
        }
    } catch (const ContentError& e) {
        // Files first read by the failed build are watched too; otherwise correcting a mistake in
        // a newly referenced file would go unnoticed.
        Track(scratch.filesRead());
        error_ = e;
        r.result = Reload::Result::Failed;
        r.error = e.what();
        Finish(r);
        return;
    }
    Track(scratch.filesRead());
    error_.reset();
    if (otherError_) {  // the other files' mistake stays the reload's
        r.result = Reload::Result::Failed;
        r.error = otherError_->what();
    }

    const Image now = ImageOf(Tops(fresh));
    // An empty string means the changes can still be applied in place. Any text is the reason for
    // a restart, and the steps below stop as soon as one is set.
    std::string restart;
    if (!baseline_ || baselineScene_ != scene)
        restart = "the running scene was not built from this content";
    else if (!SameShape(*baseline_, now))
        restart = "objects or components of " + scene + " came, went or changed";

    // The loaded templates against their fresh builds.
    struct TemplatePair {
        std::string file;
        GameObject* mine;
        GameObject* fresh;
        std::vector<Change> changes;
    };
    std::vector<TemplatePair> templates;
    std::map<std::string, GameObject*> freshTemplates;
    for (const auto& [file, root] : scratch.Templates(kKey)) freshTemplates[file] = root;
    const auto mine = lib.Templates(kKey);
    // The scratch loader has built every template in `mine`, so a different count means the new
    // content pulled in more. With equal counts the lookup below finds each file.
    if (freshTemplates.size() != mine.size()) restart = "the content uses templates it did not";
    for (const auto& [file, root] : mine) {
        if (!restart.empty()) break;
        GameObject* f = freshTemplates[file];
        const Image before = ImageOf({root}), after = ImageOf({f});
        if (!SameShape(before, after)) {
            restart = "objects or components of " + file + " came, went or changed";
            break;
        }
        templates.push_back({file, root, f, Changes(before, after)});
    }

    if (restart.empty()) {
        // Pair the fresh build with the running game and the loaded templates.
        CloneContext map;
        // Everything fresh is emptied first and paired afterwards, so references to objects the
        // game has removed come out empty.
        Forget(map, Tops(fresh));
        for (auto& t : templates) Forget(map, {t.fresh});
        const auto freshByKey = ByKey(Tops(fresh));
        const auto liveByKey = ByKey(world.Roots());
        for (const auto& [key, g] : freshByKey)
            if (auto it = liveByKey.find(key); it != liveByKey.end()) Pair(map, *g, *it->second);
        for (auto& t : templates) {
            const auto mineByKey = ByKey({t.mine});
            // at() finds every key because SameShape has already passed for this template.
            for (const auto& [key, g] : ByKey({t.fresh})) Pair(map, *g, *mineByKey.at(key));
        }

        // First whether every move is allowed, then the changes.
        const std::vector<Change> changes = Changes(*baseline_, now);
        // All moves are put to `mayMove` before the first write, so a refusal comes while
        // templates and scene objects are still unmodified.
        for (const Change& c : changes) {
            const std::string& key = now[c.index].key;
            auto live = liveByKey.find(key);
            if (!c.placeChanged || live == liveByKey.end() || !mayMove) continue;
            if (!mayMove(*live->second, freshByKey.at(key)->transform().localPosition())) {
                restart = "the running game cannot move " + key;
                break;
            }
        }
        for (auto& t : templates) {
            if (!restart.empty()) break;
            // The change indexes refer to the image of the fresh template, so it is taken again
            // here to turn them into keys.
            const Image image = ImageOf({t.fresh});
            const auto freshT = ByKey({t.fresh}), mineT = ByKey({t.mine});
            for (const Change& c : t.changes) {
                GameObject& to = *mineT.at(image[c.index].key);
                GameObject& from = *freshT.at(image[c.index].key);
                if (c.placeChanged) SetPlace(to.transform(), from.transform());
                std::vector<const TypeDesc*> types;
                for (auto& [d, comp] : Described(from)) types.push_back(d);
                for (size_t k = 0; k < c.comp.size(); ++k) {
                    Component* dst = NthOfType(to, k, types);
                    const Component* src = NthOfType(from, k, types);
                    // The copy goes through `map`, so a reference inside the fresh template lands
                    // on the loaded template's or running scene's counterpart. These copies are
                    // not counted in `r.changes`.
                    for (const FieldDesc* f : Fields(*types[k], c.comp[k])) f->copy(dst, src, map);
                }
            }
        }
        for (const Change& c : changes) {
            // A component may refuse after earlier objects were already written; the loop then
            // ends and the scene load below replaces the half changed state.
            if (!restart.empty()) break;
            const std::string& key = now[c.index].key;
            auto live = liveByKey.find(key);
            if (live == liveByKey.end()) continue;  // the game has removed it
            GameObject& to = *live->second;
            GameObject& from = *freshByKey.at(key);
            if (c.placeChanged) {
                SetPlace(to.transform(), from.transform());
                ++r.changes;
                r.what.push_back(key + ":place");
            }
            std::vector<const TypeDesc*> types;
            for (auto& [d, comp] : Described(from)) types.push_back(d);
            for (size_t k = 0; k < c.comp.size(); ++k) {
                Component* dst = NthOfType(to, k, types);
                const Component* src = NthOfType(from, k, types);
                // The game may have removed this component from the running object, which is no
                // reason to restart.
                if (!dst) continue;
                // A value the running object has already (a shared resource
                // the game changed, say) is no change.
                std::vector<const FieldDesc*> fields;
                // `write` can be called unchecked, as the names come from the images and those
                // hold only fields that have it.
                for (const FieldDesc* f : Fields(*types[k], c.comp[k]))
                    if (f->write(dst) != f->write(src)) fields.push_back(f);
                if (fields.empty()) continue;
                if (!dst->ApplyContentChange(*src, fields, map)) {
                    restart =
                        types[k]->name + " on " + key + " cannot take the change while running";
                    break;
                }
                r.changes += int(fields.size());
                for (const FieldDesc* f : fields)
                    r.what.push_back(key + ":" + types[k]->name + "." + f->name);
            }
        }
        if (restart.empty()) {
            // `source` is moved only on this path, which returns, so the restart path below still
            // has it whole.
            if (!scene.empty()) lib.KeepSceneSource(kKey, scene, std::move(source));
            baseline_ = now;
            Finish(r);
            return;
        }
    }

    // Start the scene again from the new content. Objects kept across scene
    // loads (a registry of templates, say) are pointed at the new templates.
    CloneContext renewed;
    // Here the pairs run the other way, from the loaded template to its fresh build. They are
    // gathered before AdoptTemplates, while both sets of roots are still at hand.
    for (const auto& [file, root] : lib.Templates(kKey)) {
        auto it = freshTemplates.find(file);
        if (it == freshTemplates.end()) continue;
        const auto fresh = ByKey({it->second});
        for (const auto& [key, g] : ByKey({root}))
            if (auto f = fresh.find(key); f != fresh.end()) Pair(renewed, *g, *f->second);
    }
    lib.AdoptTemplates(kKey, scratch, true);
    Walk(world.Roots(), "", [&](const std::string&, GameObject& g) {
        // Each field is copied onto its own component; the point is the passage through `renewed`,
        // which turns references to old templates into the new ones.
        for (auto& [d, c] : Described(g))
            for (const FieldDesc& f : d->fields) f.copy(c, c, renewed);
    });
    // A failure left by one of the other files stays the result, even though the scene starts
    // again.
    if (r.result != Reload::Result::Failed) r.result = Reload::Result::Restarted;
    r.reason = restart;
    if (!scene.empty()) {
        lib.KeepSceneSource(kKey, scene, std::move(source));
        const int index = world.activeSceneIndex();
        const auto& list = world.buildList();
        // The index is used only while the build list still names this scene there; otherwise the
        // file is loaded by name and keeps its index. The sign is tested first because -1 cast to
        // size_t would be huge.
        if (index >= 0 && size_t(index) < list.size() && list[size_t(index)] == scene)
            world.LoadScene(index);
        else
            world.LoadSceneFile(scene, index);
    }
    Finish(r);
}

// Failed reloads count as well. `last_` is stored before the callback runs, so lastReload()
// already gives this reload inside `onReload`.
void ContentWatcher::Finish(const Reload& r) {
    ++reloads_;
    std::string files;
    for (const std::string& f : r.files) files += (files.empty() ? "" : ", ") + f;
    switch (r.result) {
        case Reload::Result::Applied:
            Debug::Log("reloaded " + files + ": " + std::to_string(r.changes) + " changes applied");
            break;
        case Reload::Result::Restarted:
            Debug::Log("reloaded " + files + ": the scene starts again (" + r.reason + ")");
            break;
        case Reload::Result::Failed:
            Debug::LogError("content error after a change: " + r.error);
            break;
    }
    last_ = r;
    if (onReload) onReload(r);
}

}  // namespace sr
