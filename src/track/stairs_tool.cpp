// `stackrun tool stairs`: the staircase's authoring operations run on a scene
// or template file, with the results written back into the file.
//
// - The file is loaded as the game would load it; objects are paired with
//   their JSON by position in the tree, so only what the file itself spells
//   out (not objects inside template instances) can be written back.
// - Only values the operations changed are written; everything else in the
//   file stays as it was, keys in their order, in the content files' layout
//   (FormatContentJson). With nothing changed the file is not touched. The
//   file is replaced atomically.

#include "track/stairs_tool.h"

#include <filesystem>
#include <iostream>
#include <map>

#include "engine/json_util.h"
#include "engine/ui/text.h"
#include "track/stairs.h"

namespace sr {

namespace {

const char* kStairsUsage =
    R"(usage: stackrun tool stairs FILE [--object PATH] [--dry-run] OPERATION...

Runs the staircase's authoring operations, in the order given, on the Stairs
component of a scene or template file (FILE is relative to the content folder
or absolute) and writes the changed values back into FILE.

operations:
  AssignValues   one record per step of `all`, coloured from the gradient `col`
  AssignLabels   each record's label: the first Text under its step
  Apply          colour each step's renderer with its record's colour
  Copy           place every label like the first step's label
  multiplaytxt   label the steps "X 1", "X 1.1", "X 1.2", ...

options:
  --object PATH  the object with the Stairs component (default: the only one)
  --dry-run      print the resulting file instead of writing it
)";

// The file as read: keys stay in the file's order when it is written back.
using Doc = nlohmann::ordered_json;

struct Pair {
    GameObject* obj;
    Doc* node;
};

void PairTree(GameObject& obj, Doc& node, std::vector<Pair>& out) {
    out.push_back({&obj, &node});
    if (node.contains("template") || !node.contains("children")) return;
    auto& ch = node["children"];
    for (size_t i = 0; i < ch.size() && i < obj.children().size(); ++i)
        PairTree(*obj.children()[i], ch[i], out);
}

struct Snapshot {
    Vec3 position, scale;
    std::vector<std::map<std::string, nlohmann::json>> fields;  // per component
};

Snapshot Take(GameObject& g) {
    Snapshot s{g.transform().rawLocalPosition(), g.transform().localScale(), {}};
    for (auto& c : g.components()) {
        std::map<std::string, nlohmann::json> f;
        if (const TypeDesc* d = TypeRegistry::Of(*c))
            for (auto& fd : d->fields) f[fd.name] = fd.write(c.get());
        s.fields.push_back(std::move(f));
    }
    return s;
}

// Writes what changed between `before` and now into the object's JSON node.
int WriteBack(GameObject& g, Doc& node, const Snapshot& before) {
    int changes = 0;
    Snapshot now = Take(g);
    if (now.position != before.position) {
        node["position"] = Doc(Codec<Vec3>::write(now.position));
        ++changes;
    }
    if (now.scale != before.scale) {
        node["scale"] = Doc(Codec<Vec3>::write(now.scale));
        ++changes;
    }
    std::map<std::string, int> seen;  // components of each type matched so far
    for (size_t i = 0; i < g.components().size(); ++i) {
        const TypeDesc* d = TypeRegistry::Of(*g.components()[i]);
        if (!d) continue;
        int nth = seen[d->name]++;
        for (auto& [field, value] : now.fields[i]) {
            if (before.fields[i].at(field) == value) continue;
            if (!node.contains("components")) node["components"] = Doc::array();
            Doc* comp = nullptr;
            int k = 0;
            for (auto& c : node["components"])
                if (c.value("type", "") == d->name && k++ == nth) {
                    comp = &c;
                    break;
                }
            if (!comp) {
                node["components"].push_back({{"type", d->name}});
                comp = &node["components"].back();
            }
            (*comp)[field] = Doc(value);
            ++changes;
        }
    }
    return changes;
}

}  // namespace

int RunStairsTool(const std::vector<std::string>& args, const std::filesystem::path& contentDir) {
    std::string file, objectPath;
    bool dryRun = false;
    std::vector<std::string> ops;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::cout << kStairsUsage;
            return 0;
        } else if (a == "--object") {
            if (i + 1 >= args.size()) {
                std::cerr << "stackrun tool stairs: --object needs a path\n";
                return 2;
            }
            objectPath = args[++i];
        } else if (a == "--dry-run") {
            dryRun = true;
        } else if (file.empty()) {
            file = a;
        } else if (a == "AssignValues" || a == "AssignLabels" || a == "Apply" || a == "Copy" ||
                   a == "multiplaytxt") {
            ops.push_back(a);
        } else {
            std::cerr << "stackrun tool stairs: unknown operation '" << a << "' (see --help)\n";
            return 2;
        }
    }
    if (file.empty() || ops.empty()) {
        std::cerr << kStairsUsage;
        return 2;
    }

    WorldOptions wo;
    wo.seeded = true;
    wo.contentDir = contentDir;
    wo.dataDir = std::filesystem::temp_directory_path() / "stackrun-tool";
    wo.holdDataFolder = false;  // many tools may run at once
    World world(wo);
    std::filesystem::path path = world.content().Resolve(file);
    Doc doc = ReadOrderedJsonFile(path);

    std::vector<std::unique_ptr<GameObject>> owned;
    std::vector<Pair> pairs;
    if (doc.is_object() && doc.contains("object")) {
        owned.push_back(world.content().TemplateCopy(path.string()));
        PairTree(*owned.back(), doc["object"], pairs);
    } else {
        owned = world.content().LoadScene(path.string(), 0);
        for (size_t i = 0; i < owned.size() && i < doc["objects"].size(); ++i)
            PairTree(*owned[i], doc["objects"][i], pairs);
    }

    std::vector<Stairs*> found;
    for (auto& p : pairs)
        if (auto* s = p.obj->GetComponent<Stairs>())
            if (objectPath.empty() || p.obj->Path() == objectPath) found.push_back(s);
    if (found.size() != 1) {
        std::cerr << "stackrun tool stairs: " << path.string() << ": expected one Stairs component"
                  << (objectPath.empty() ? "" : " on " + objectPath) << ", found " << found.size()
                  << (found.size() > 1 ? " (name one with --object)" : "") << "\n";
        return 2;
    }
    Stairs& stairs = *found[0];

    std::vector<Snapshot> before;
    for (auto& p : pairs) before.push_back(Take(*p.obj));

    for (const std::string& op : ops) {
        if (op == "AssignValues")
            stairs.AssignValues();
        else if (op == "AssignLabels") {
            for (auto& d : stairs.Data)
                if (d.obj) d.txt = d.obj->GetComponentInChildren<Text>(true);
        } else if (op == "Apply")
            stairs.Apply();
        else if (op == "Copy")
            stairs.Copy();
        else if (op == "multiplaytxt")
            stairs.multiplaytxt();
    }

    int changes = 0;
    for (size_t i = 0; i < pairs.size(); ++i)
        changes += WriteBack(*pairs[i].obj, *pairs[i].node, before[i]);
    std::string text = FormatContentJson(doc);
    if (dryRun) {
        std::cout << text;
        return 0;
    }
    if (changes == 0) {
        std::cout << path.string() << ": nothing to change; the file is left as it was\n";
        return 0;
    }
    std::string err;
    if (!WriteFileAtomic(path, text, &err)) {
        std::cerr << "stackrun tool stairs: " << err << "\n";
        return 1;
    }
    std::cout << path.string() << ": " << changes << " values written\n";
    return 0;
}

}  // namespace sr
