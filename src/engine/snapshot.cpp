// The world snapshot.

#include "engine/snapshot.h"

#include "engine/audio/audio.h"
#include "engine/camera/camera.h"
#include "engine/json_util.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/world.h"

namespace sr {

namespace {

// Walks a world's object tree depth first from each root and turns what it finds into one JSON
// value. Every object appends to a shared list of objects and, if it carries a Text, to a shared
// list of texts, so parents precede their children in both. Component entries come from the field
// writers in the type registry, so their content follows what each type registered. Sounds are
// gathered last, from the audio service.
nlohmann::json Vec(const Vec3& v) {
    return {JsonFloat(v.x), JsonFloat(v.y), JsonFloat(v.z)};
}

void Add(GameObject& g, nlohmann::json& objects, nlohmann::json& texts) {
    nlohmann::json o;
    const std::string path = g.Path();
    o["path"] = path;
    o["active"] = g.activeInHierarchy();
    o["activeSelf"] = g.activeSelf();
    o["position"] = Vec(g.transform().position());
    o["components"] = ComponentsJson(g);
    objects.push_back(std::move(o));

    if (const Text* t = g.GetComponent<Text>()) {
        nlohmann::json tj;
        tj["path"] = path;
        tj["text"] = t->text;
        // A label counts as active only when its object is active in the hierarchy and the Text
        // itself is enabled.
        tj["active"] = g.activeInHierarchy() && t->enabled();
        if (const RectTransform* rt = g.GetComponent<RectTransform>()) {
            Rect r = rt->screenRect();
            tj["rect"] = {JsonFloat(r.min.x), JsonFloat(r.min.y), JsonFloat(r.max.x),
                          JsonFloat(r.max.y)};
        } else {
            tj["world"] = true;
            if (const Camera* cam = Camera::main()) {
                Vec3 p = cam->WorldToScreenPoint(g.transform().position());
                // The rect is the projected point given twice, so it has no size: a label seen at
                // (300, 500) gives [300, 500, 300, 500].
                if (p.z > 0)
                    tj["rect"] = {JsonFloat(p.x), JsonFloat(p.y), JsonFloat(p.x), JsonFloat(p.y)};
            }
        }
        texts.push_back(std::move(tj));
    }
    for (const auto& child : g.children()) Add(*child, objects, texts);
}

}  // namespace

nlohmann::json ComponentsJson(GameObject& g) {
    nlohmann::json comps = nlohmann::json::array();
    for (const auto& c : g.components()) {
        const TypeDesc* d = TypeRegistry::Of(*c);
        // An unregistered component leaves no entry, so this list can be shorter than the object's
        // own.
        if (!d) continue;
        nlohmann::json cj;
        cj["type"] = d->name;
        for (const FieldDesc& f : d->fields)
            if (f.write) cj[f.name] = f.write(c.get());
        comps.push_back(std::move(cj));
    }
    return comps;
}

nlohmann::json WorldSnapshot(World& world) {
    nlohmann::json s;
    s["frame"] = world.clock().frameCount;
    s["time"] = JsonFloat(float(world.clock().time));
    s["screen"] = {world.screenWidth(), world.screenHeight()};
    s["scene"] = world.activeSceneFile();
    // Made as arrays at once: a default value is null, and a world without texts would write null
    // instead of [].
    nlohmann::json objects = nlohmann::json::array(), texts = nlohmann::json::array();
    for (GameObject* root : world.Roots()) Add(*root, objects, texts);
    s["objects"] = std::move(objects);
    s["texts"] = std::move(texts);
    nlohmann::json sounds = nlohmann::json::array();
    if (auto* audio = world.FindService<AudioService>())
        for (const AudioSource* source : audio->sources())
            for (const AudioSource::Audible& a : source->audible())
                sounds.push_back({{"source", source->gameObject().Path()},
                                  {"clip", a.clip->name},
                                  {"volume", JsonFloat(a.volume)},
                                  {"loop", a.loop}});
    s["sounds"] = std::move(sounds);
    return s;
}

}  // namespace sr
