#pragma once
// Materials: a shader name for the window, a colour, and named colours,
// numbers and texture slots ("_MainTex", the sky's "_RampTex").
//
// - Named materials live in content/materials/<name>.json and are loaded once
//   per world, so every field naming "sky" shares one material: changing it
//   (the sky's ramp) shows everywhere it is used.
// - A renderer's `material()` is its own copy, made on first use; its
//   `sharedMaterial()` is the one it shares. See renderer.h.
// - The JSON format is in docs/content.md, section "Materials".

#include <map>
#include <memory>
#include <string>

#include "engine/render/texture.h"
#include "engine/types.h"

namespace sr {

class Material {
public:
    std::string name;
    std::string shader = "standard";  // "standard", "unlit", "sky", ... (the window decides)
    Color color;                      // also the colour "_Color"

    Material() = default;
    explicit Material(std::string n) : name(std::move(n)) {}

    void SetColor(const std::string& property, const Color& c);
    Color GetColor(const std::string& property) const;  // white when unset
    void SetFloat(const std::string& property, float v);
    float GetFloat(const std::string& property) const;  // 0 when unset
    void SetTexture(const std::string& property, TexturePtr texture);
    TexturePtr GetTexture(const std::string& property) const;  // null when unset
    TexturePtr mainTexture() const { return GetTexture("_MainTex"); }
    bool HasProperty(const std::string& property) const;

    const std::map<std::string, Color>& colors() const { return colors_; }
    const std::map<std::string, float>& floats() const { return floats_; }
    const std::map<std::string, TexturePtr>& textures() const { return textures_; }

    // A copy with its own values (textures are still shared), named "<name> (Instance)".
    std::shared_ptr<Material> Clone() const;

    // Reads the fields of a material object; mistakes go through `ctx`.
    static std::shared_ptr<Material> Parse(const Json& j, LoadContext& ctx, std::string name = {});
    // content/materials/<name>.json of the current world, loaded once.
    static std::shared_ptr<Material> Load(const std::string& name);

private:
    std::map<std::string, Color> colors_;
    std::map<std::string, float> floats_;
    std::map<std::string, TexturePtr> textures_;
};

using MaterialPtr = std::shared_ptr<Material>;

// Material fields: a name of content/materials/<name>.json, an inline object,
// or null.
template <>
struct Codec<MaterialPtr> {
    static void read(const Json& j, MaterialPtr& v, LoadContext& ctx);
    static void copy(MaterialPtr& d, const MaterialPtr& s, CloneContext&) { d = s; }
    static Json write(const MaterialPtr& v);
};

// Texture fields: an image name (content/textures/<name>.png) or null.
template <>
struct Codec<TexturePtr> {
    static void read(const Json& j, TexturePtr& v, LoadContext& ctx);
    static void copy(TexturePtr& d, const TexturePtr& s, CloneContext&) { d = s; }
    static Json write(const TexturePtr& v);
};

}  // namespace sr
