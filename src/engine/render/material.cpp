// Materials and their content form.
//
// - "_Color" is the material's `color`; other properties live in maps.
// - Named materials are loaded once per world (RenderService), so users of
//   one name share one material.

#include "engine/render/material.h"

#include <filesystem>

#include "engine/json_util.h"
#include "engine/load_context.h"
#include "engine/render/asset_names.h"
#include "engine/render/render_settings.h"
#include "engine/world.h"

namespace sr {

namespace {
constexpr const char* kColor = "_Color";

std::string ReadName(const Json& j, LoadContext& ctx, const char* what) {
    // Tests the type before get<std::string>(), which throws the JSON library's own type error on
    // a non-string.
    if (!j.is_string() || !detail::IsAssetName(j.get<std::string>()))
        ctx.Expected(std::string(what) + " of letters, digits, '_', '-' and '/'", j);
    return j.get<std::string>();
}
}  // namespace

void Material::SetColor(const std::string& property, const Color& c) {
    // Keeps "_Color" out of colors_, so the value has one home and Codec<MaterialPtr>::write does
    // not put it out twice.
    if (property == kColor)
        color = c;
    else
        colors_[property] = c;
}
Color Material::GetColor(const std::string& property) const {
    if (property == kColor) return color;
    auto it = colors_.find(property);
    return it == colors_.end() ? Color{} : it->second;
}
void Material::SetFloat(const std::string& property, float v) {
    floats_[property] = v;
}
float Material::GetFloat(const std::string& property) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? 0.0f : it->second;
}
void Material::SetTexture(const std::string& property, TexturePtr texture) {
    // Null erases the slot instead of storing null. HasProperty then reports it as unset, and
    // Codec<MaterialPtr>::write can dereference each stored texture without a check.
    if (texture)
        textures_[property] = std::move(texture);
    else
        textures_.erase(property);
}
TexturePtr Material::GetTexture(const std::string& property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? nullptr : it->second;
}
bool Material::HasProperty(const std::string& property) const {
    return property == kColor || colors_.count(property) || floats_.count(property) ||
           textures_.count(property);
}

std::shared_ptr<Material> Material::Clone() const {
    // The copy constructor copies the maps, so colours and floats become independent while the
    // texture pointers still refer to the same textures.
    auto m = std::make_shared<Material>(*this);
    // A copy of a copy keeps one " (Instance)": tools that load, change and
    // write materials back must not grow their names.
    static const std::string kSuffix = " (Instance)";
    // The length test must come first: the sizes are unsigned, and the subtraction would wrap for
    // a name shorter than the suffix. "sky" becomes "sky (Instance)", and a clone of that keeps
    // the name.
    const bool copied = name.size() >= kSuffix.size() &&
                        name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
    m->name = copied ? name : name + kSuffix;
    return m;
}

std::shared_ptr<Material> Material::Parse(const Json& j, LoadContext& ctx, std::string name) {
    if (!j.is_object()) ctx.Expected("a material object such as {\"color\": \"#ff8800\"}", j);
    // Fields absent from the object keep the defaults of a new Material.
    auto m = std::make_shared<Material>(std::move(name));
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        PathScope s(ctx, key);
        if (key == "name") {
            // Written back by tools; a label only.
            if (!v.is_string()) ctx.Expected("a material name", v);
            // A name passed by the caller wins: loading "sky" from a file that says "name": "dusk"
            // still gives "sky". Inline objects pass no name and take the one written in them.
            if (m->name.empty()) m->name = v.get<std::string>();
        } else if (key == "shader") {
            if (!v.is_string() || v.get<std::string>().empty()) ctx.Expected("a shader name", v);
            m->shader = v.get<std::string>();
        } else if (key == "color") {
            Codec<Color>::read(v, m->color, ctx);
        } else if (key == "colors" || key == "floats" || key == "textures") {
            if (!v.is_object()) ctx.Expected("an object of named properties", v);
            for (auto p = v.begin(); p != v.end(); ++p) {
                PathScope s2(ctx, p.key());
                if (key == "colors") {
                    Color c;
                    Codec<Color>::read(p.value(), c, ctx);
                    // A "_Color" entry here sets the same member as the "color" key, so whichever
                    // is visited later wins.
                    m->SetColor(p.key(), c);
                } else if (key == "floats") {
                    if (!p.value().is_number()) ctx.Expected("a number", p.value());
                    m->SetFloat(p.key(), p.value().get<float>());
                } else {
                    m->SetTexture(p.key(),
                                  Texture::Image(ReadName(p.value(), ctx, "an image name")));
                }
            }
        } else {
            // Unknown keys are reported, so a misspelling such as "colour" does not silently leave
            // the default in place.
            ctx.Fail("unknown field \"" + key +
                     "\" of a material (known: name, shader, color, colors, floats, textures)");
        }
    }
    return m;
}

std::shared_ptr<Material> Material::Load(const std::string& name) {
    World& w = World::Current();
    return w.Service<RenderService>().NamedMaterial(name, w);
}

MaterialPtr RenderService::NamedMaterial(const std::string& name, World& world) {
    // A hit skips the name check and the disk, as entries are stored only after passing both.
    // SceneUnloading resets the settings but not this map, so materials outlive scene changes and
    // a file edited meanwhile is not read again.
    auto it = materials_.find(name);
    if (it != materials_.end()) return it->second;
    std::string shown = "materials/" + name + ".json";
    if (!detail::IsAssetName(name))
        throw ContentError(shown, "", "not a usable material name: \"" + name + "\"");
    auto file = detail::AssetFile(world, "materials", name, ".json");
    if (!std::filesystem::exists(file))
        throw ContentError(shown, "", "no such material file (looked for " + file.string() + ")");
    LoadContext ctx(shown);
    MaterialPtr m = Material::Parse(ReadJsonFile(file), ctx, name);
    // Stored only after parsing succeeds, so a file that throws leaves no entry and the next
    // request tries again.
    materials_[name] = m;
    return m;
}

void Codec<MaterialPtr>::read(const Json& j, MaterialPtr& v, LoadContext& ctx) {
    if (j.is_null()) {
        v = nullptr;
    } else if (j.is_object()) {
        // Inline objects bypass the map: two fields with identical objects get two separate
        // materials, while two fields with one name share one.
        v = Material::Parse(j, ctx);
    } else {
        std::string name = ReadName(j, ctx, "a material name (content/materials/<name>.json)");
        World* w = World::CurrentOrNull();
        // The lines below dereference w, so they depend on Fail not returning.
        if (!w) ctx.Fail("material \"" + name + "\" named outside a running world");
        // Tested before NamedMaterial, which would throw its own ContentError, so that a missing
        // file is reported through the ctx of the content that names it. The test also runs for
        // materials already loaded.
        if (!std::filesystem::exists(detail::AssetFile(*w, "materials", name, ".json")))
            ctx.Fail("no material \"" + name + "\": expected the file materials/" + name +
                     ".json in the content folder");
        v = w->Service<RenderService>().NamedMaterial(name, *w);
    }
}

// Writes the full contents even for a named material. Reading the result back therefore takes the
// inline branch and yields a separate material, not the shared one.
Json Codec<MaterialPtr>::write(const MaterialPtr& v) {
    if (!v) return nullptr;
    Json o = Json::object();
    o["name"] = v->name;
    o["shader"] = v->shader;
    o["color"] = Codec<Color>::write(v->color);
    // Indexing creates the "colors" object on the first entry, so an empty map leaves no key;
    // floats and textures work the same way.
    for (auto& [k, c] : v->colors()) o["colors"][k] = Codec<Color>::write(c);
    for (auto& [k, f] : v->floats()) o["floats"][k] = JsonFloat(f);
    // A texture without an image name is written as a size label such as "(64x32 pixels)".
    // IsAssetName refuses parentheses, so the label cannot pass for an image name.
    for (auto& [k, t] : v->textures())
        o["textures"][k] = t->image().empty() ? Json("(" + std::to_string(t->width()) + "x" +
                                                     std::to_string(t->height()) + " pixels)")
                                              : Json(t->image());
    return o;
}

void Codec<TexturePtr>::read(const Json& j, TexturePtr& v, LoadContext& ctx) {
    if (j.is_null())
        v = nullptr;
    else
        v = Texture::Image(ReadName(j, ctx, "an image name (content/textures/<name>.png)"));
}

Json Codec<TexturePtr>::write(const TexturePtr& v) {
    if (!v) return nullptr;
    // Uses the same size label as the texture slots of a material.
    if (!v->image().empty()) return v->image();
    return "(" + std::to_string(v->width()) + "x" + std::to_string(v->height()) + " pixels)";
}

}  // namespace sr
